/*
 * Checks two host-editing rules with plain values: the order in which selected rows are deleted,
 * and which fields a duplicated host keeps.
 */
#include "views/HostListRules.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HostEditRules, RowsAreDeletedFromTheHighestNumberDown)
{
    const struct {
        const char* name;
        std::vector<int> selected, order;
    } cases[] = {
        {"rows 2, 5 and 9", {2, 5, 9}, {9, 5, 2}},
        {"any order in", {5, 9, 2}, {9, 5, 2}},
        {"one row", {0}, {0}},
        {"a row named twice goes once", {3, 3, 1}, {3, 1}},
        {"none", {}, {}},
    };
    // Deleting from the highest number down leaves the numbers of the rows still to delete
    // unchanged; a repeated row is deleted once.
    for (const auto& c : cases) EXPECT_EQ(c.order, RowsToDelete(c.selected)) << c.name;
}

TEST(HostEditRules, ADuplicateKeepsEverythingButTheNamesItsIdsAndThePowerState)
{
    CHost host;
    GUID id = {1, 2, 3, {4}};
    host.HostId = id;
    host.AssetId = id;
    host.RefedAssetId = id;
    host.ModuleId = id;
    host.FolderId = id;
    host.HostName = L"pc";
    host.DisplayName = L"PC";
    host.Comment = L"c";
    host.PowerStatus = PowerStatusOn;
    host.GroupFlag = 5;
    host.MACAddress[0] = 0x11;
    host.ModuleOption = L"A=1";
    host.ExternalProgramOrders.resize(2);
    host.UpdateAssetByModule = 1;
    CHost copy = DuplicateHostRecord(host);
    // Starting from a full copy, any field the duplicate dropped besides these five makes the
    // comparison fail; the referenced asset, module and folder ids stay.
    CHost expect = host;
    expect.HostId = GUID_NULL;
    expect.AssetId = GUID_NULL;
    expect.HostName.clear();
    expect.DisplayName.clear();
    expect.PowerStatus = PowerStatusUnknown;
    EXPECT_TRUE(expect == copy);
}
