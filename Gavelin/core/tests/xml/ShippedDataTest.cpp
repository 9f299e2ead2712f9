#include "XmlTestFiles.h"
#include "base/ScopedComInit.h"
#include "xml/DefaultData.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class ShippedData : public testing::Test {
protected:
    ScopedComInit m_com;
};

// The initial data beside the program holds the 26 groups A to Z, each with its own id, its bit and its name, and
// nothing else.
void ExpectTheTwentySixGroups(const std::vector<CGroup>& groups)
{
    ASSERT_EQ(groups.size(), 26u);
    std::set<std::wstring> ids;
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].GroupFlag, 1u << i);
        EXPECT_EQ(groups[i].GroupName, std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L"グループ");
        EXPECT_TRUE(groups[i].Comment.empty());
        EXPECT_FALSE(IsNullGuid(groups[i].GroupId));
        ids.insert(GuidToString(groups[i].GroupId));
    }
    EXPECT_EQ(ids.size(), 26u);
}

TEST_F(ShippedData, InitialDataBesideTheProgramHoldsTheGroupsOnly)
{
    CGavelinData data;
    ASSERT_EQ(LoadDefaultData(data), S_OK);
    ExpectTheTwentySixGroups(data.Groups);
    EXPECT_TRUE(data.Hosts.empty() && data.Folders.empty() && data.Networks.empty() &&
                data.ExternalPrograms.empty() && data.Assets.empty());
}

} // namespace
