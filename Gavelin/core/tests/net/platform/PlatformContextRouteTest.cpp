// The context of this computer through the platform's own route, as the shipping programs enumerate it: this program
// does not link the tests' context route. Wine's router answers that scope from entries of its own (a first entry
// without a name, a count larger than what it wrote) and never asks the provider; none of that may reach the list.
#include "net/NetworkNeighborhood.h"

#include "provider/FakeNetwork.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformContextRoute, OnlyComputersOfTheNetworkReachTheList)
{
    FakeNetwork network("domain|SALES|\ncomputer|SALES|SALES-PC1||\nown|SALES\n");
    NetworkComputerList list = {{L"\\\\OLD", L""}};
    ASSERT_EQ(EnumerateNetworkComputers(nullptr, list, TRUE), S_OK);
    for (const auto& entry : list) EXPECT_EQ(entry.first, L"\\\\SALES-PC1");

    // The global route of the same program still reaches the provider.
    ASSERT_EQ(EnumerateNetworkComputers(L"SALES", list, FALSE), S_OK);
    EXPECT_EQ(list, (NetworkComputerList{{L"\\\\SALES-PC1", L""}}));
}

} // namespace
