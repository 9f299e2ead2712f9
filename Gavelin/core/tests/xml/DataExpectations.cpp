/*
 * Compares two CGavelinData containers list by list, in order, for the tests in this folder, and
 * parses braced GUID text for expected values. Record tables are compared through
 * DescribeRecordDifferences, so a failure names the differing fields with the list and index.
 * Placements are compared host by host, and assets by id text and property map.
 */
#include "DataExpectations.h"

#include "base/Guid.h"
#include "model/RecordFields.h"

#include <gtest/gtest.h>

namespace {

// GUID as text, so a failed comparison prints readable ids instead of raw bytes.
std::wstring G(const GUID& id)
{
    return GuidToString(id);
}

// Every field of the record's table, named when it differs.
template <typename R>
void ExpectSameRecords(const char* list, const std::vector<R>& e, const std::vector<R>& a)
{
    // An ASSERT in a void helper returns only from the helper, so a size mismatch here still lets
    // ExpectSameData compare the other lists.
    ASSERT_EQ(e.size(), a.size()) << list;
    for (size_t i = 0; i < e.size(); ++i) {
        // An empty difference list means every field of the table matches. Otherwise gtest prints
        // the names of the fields that differ.
        EXPECT_EQ(DescribeRecordDifferences(e[i], a[i]), std::vector<std::wstring>()) << list << " " << i;
    }
}

} // namespace

GUID Id(const wchar_t* text)
{
    GUID id = GUID_NULL;
    // id starts as GUID_NULL, so bad text records a failure and the caller still gets a defined
    // value.
    EXPECT_EQ(GuidFromString(text, &id), S_OK) << text;
    return id;
}

void ExpectSameData(const CGavelinData& e, const CGavelinData& a)
{
    ExpectSameRecords("Hosts", e.Hosts, a.Hosts);
    // Placements are compared only when the host counts match, since indexing by position would
    // otherwise run past the shorter list.
    if (e.Hosts.size() == a.Hosts.size()) {
        for (size_t i = 0; i < e.Hosts.size(); ++i) {
            ExpectSameRecords("ExternalProgramOrders", e.Hosts[i].ExternalProgramOrders,
                              a.Hosts[i].ExternalProgramOrders);
        }
    }
    ExpectSameRecords("Folders", e.Folders, a.Folders);
    ExpectSameRecords("Groups", e.Groups, a.Groups);
    ExpectSameRecords("Networks", e.Networks, a.Networks);
    ExpectSameRecords("ExternalPrograms", e.ExternalPrograms, a.ExternalPrograms);

    // Unlike the record lists, a size mismatch here returns from ExpectSameData itself.
    ASSERT_EQ(e.Assets.size(), a.Assets.size());
    for (size_t i = 0; i < e.Assets.size(); ++i) {
        EXPECT_EQ(G(e.Assets[i].AssetId), G(a.Assets[i].AssetId));
        EXPECT_EQ(e.Assets[i].Properties, a.Assets[i].Properties);
    }
}
