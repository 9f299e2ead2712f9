// The network neighbourhood through the platform's router and the tests' network provider registered in the prefix
// (GavelinFakeNetworkProvider.dll, which serves the file named by GAVELIN_FAKE_NETWORK); the context of this computer
// through the provider's own entry points (this program links the tests' context route).
#include "net/NetworkNeighborhood.h"

#include "provider/FakeNetwork.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kNetwork[] =
    "# the tests' network\n"
    "domain|WORKGROUP|Home\n"
    "domain|SALES|営業部 | 2F\n"
    "computer|SALES|SALES-PC1|127.0.0.21|Front desk\n"
    "computer|WORKGROUP|HOME-PC|127.0.0.31|\n"
    "computer|SALES|SALES-PC2||\n"
    "\n"
    "domain|EMPTY|\n"
    "own|SALES\n";

struct Route {
    const char* what;
    const wchar_t* container;
    BOOL ownContext;
};

TEST(NetworkProvider, EachRouteListsItsEntriesInOrderWithComments)
{
    FakeNetwork network(kNetwork);
    struct Case {
        Route route;
        NetworkComputerList expected;
    } cases[] = {
        {{"the domains and workgroups", nullptr, FALSE},
         {{L"WORKGROUP", L"Home"}, {L"SALES", L"営業部 | 2F"}, {L"EMPTY", L""}}},
        {{"the domains, an empty name", L"", FALSE},
         {{L"WORKGROUP", L"Home"}, {L"SALES", L"営業部 | 2F"}, {L"EMPTY", L""}}},
        {{"the computers of a workgroup", L"SALES", FALSE},
         {{L"\\\\SALES-PC1", L"Front desk"}, {L"\\\\SALES-PC2", L""}}},
        {{"a workgroup named in other case", L"workgroup", FALSE}, {{L"\\\\HOME-PC", L""}}},
        {{"a workgroup without computers", L"EMPTY", FALSE}, {}},
        {{"a computer: no shares", L"\\\\SALES-PC1", FALSE}, {}},
        {{"the computers around this one", nullptr, TRUE},
         {{L"\\\\SALES-PC1", L"Front desk"}, {L"\\\\SALES-PC2", L""}}},
        // The context ignores the container, as the platform's context enumeration takes none.
        {{"the computers around this one, a container given", L"WORKGROUP", TRUE},
         {{L"\\\\SALES-PC1", L"Front desk"}, {L"\\\\SALES-PC2", L""}}},
    };
    for (const auto& c : cases) {
        NetworkComputerList list = {{L"\\\\OLD", L""}};
        EXPECT_EQ(EnumerateNetworkComputers(c.route.container, list, c.route.ownContext), S_OK) << c.route.what;
        EXPECT_EQ(list, c.expected) << c.route.what;
    }
}

TEST(NetworkProvider, AContainerTheNetworkDoesNotKnowFailsAndEmptiesTheList)
{
    FakeNetwork network(kNetwork);
    for (const wchar_t* container : {L"MARKETING", L"SALES2", L"\\\\NOBODY"}) {
        NetworkComputerList list = {{L"\\\\OLD", L""}};
        EXPECT_EQ(EnumerateNetworkComputers(container, list, FALSE), HRESULT_FROM_WIN32(ERROR_BAD_NET_NAME))
            << static_cast<const void*>(container);
        EXPECT_TRUE(list.empty());
    }
}

// A network without the "own" line, and no network at all: the lists are empty, a named container is unknown.
TEST(NetworkProvider, WithoutDataTheNetworkIsEmpty)
{
    struct Case {
        Route route;
        HRESULT result;
    } cases[] = {
        {{"the domains", nullptr, FALSE}, S_OK},
        {{"the computers around this one", nullptr, TRUE}, S_OK},
        {{"a workgroup", L"SALES", FALSE}, HRESULT_FROM_WIN32(ERROR_BAD_NET_NAME)},
    };
    for (const auto& c : cases) {
        NetworkComputerList list = {{L"\\\\OLD", L""}};
        EXPECT_EQ(EnumerateNetworkComputers(c.route.container, list, c.route.ownContext), c.result) << c.route.what;
        EXPECT_TRUE(list.empty()) << c.route.what;
    }
    FakeNetwork network("domain|SALES|\ncomputer|SALES|SALES-PC1||\n");
    NetworkComputerList list = {{L"\\\\OLD", L""}};
    EXPECT_EQ(EnumerateNetworkComputers(nullptr, list, TRUE), S_OK);
    EXPECT_TRUE(list.empty());
}

// An entry that does not fit into the first buffer is read into a larger one, through the router as well.
TEST(NetworkProvider, AnEntryLargerThanTheFirstBufferIsStillRead)
{
    const std::string longComment(9000, 'x');
    FakeNetwork network("domain|BEFORE|\ndomain|LONG|" + longComment + "\ndomain|AFTER|a\n");
    NetworkComputerList list;
    EXPECT_EQ(EnumerateNetworkComputers(nullptr, list, FALSE), S_OK);
    const std::wstring longText(longComment.begin(), longComment.end());
    EXPECT_EQ(list, (NetworkComputerList{{L"BEFORE", L""}, {L"LONG", longText}, {L"AFTER", L"a"}}));
}

} // namespace
