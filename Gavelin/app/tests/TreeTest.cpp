/*
 * Tests the navigation tree control against stores kept in a scratch registry, reached through a
 * data source that records each error report instead of showing it. Each tree is built through
 * TreeFixture, which fills it from the source while its window is created; Walk or WalkRecords
 * then reads it back depth first, and the tests compare that reading with a list written out by
 * hand or with the store's own listing per folder. Separate cases cover a store with no folders,
 * damaged records, no store at all, looping folder data, and nodes that are added, renamed and
 * deleted afterwards.
 */
#include "views/GavelinTreeCtrl.h"
#include "TestData.h"
#include "model/Folder.h"
#include "model/Group.h"
#include "model/LogFolder.h"
#include "model/Network.h"
#include "model/RecordFields.h"
#include "model/ResultCodes.h"
#include "store/GavelinRegistryDB.h"
#include "support/RawRegistry.h"
#include "support/ScratchRegistry.h"
#include "testing/WindowClaimer.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

// Initial data with groups A and B, B carrying the comment 営業部. A plain function, so it can be
// passed to a store constructor wherever a callback without captures is needed.
HRESULT TwoGroups(CGavelinData& data)
{
    return LoadTestGroups(data, 2);
}

// The tree's data source. A null store means there is none. Every report is kept in order as
// (message id, HRESULT), so a test can check exactly which reports came and how many.
struct Source : ITreeDataSource {
    // Stays null unless a test sets it; the test without a store relies on this.
    CGavelinDB* store = nullptr;
    std::vector<std::pair<UINT, HRESULT>> errors;
    CGavelinDB* GetTreeStore() override { return store; }
    // Always answers the same single log folder, which is why every expected tree with the log
    // node ends in アクションログ at depth 2.
    HRESULT GetTreeLogFolders(std::vector<CLogFolder>& folders) override
    {
        CLogFolder folder;
        folder.LogFolderId = kLogFolderId;
        folder.LogFolderName = L"アクションログ";
        folders.push_back(folder);
        return S_OK;
    }
    void ReportTreeError(HWND, UINT messageId, HRESULT hr) override { errors.emplace_back(messageId, hr); }
};

// A parent window and a tree with a node mask, filled from the source when created.
struct TreeFixture {
    HWND parent = nullptr;
    CGavelinTreeCtrl tree;

    // The mask and the data source are set before Create because the tree fills itself while it is
    // created; the nodes can be read as soon as the constructor returns.
    TreeFixture(Source& source, DWORD mask)
    {
        parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 400, nullptr, nullptr, nullptr,
                                 nullptr);
        tree.m_nodeMask = mask;
        tree.SetDataSource(&source);
        RECT rect = {0, 0, 300, 400};
        EXPECT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, rect, parent, 1045));
    }
    // The tree is destroyed while its parent window still exists, then the parent.
    ~TreeFixture()
    {
        tree.DestroyWindow();
        ::DestroyWindow(parent);
    }

    // Every node depth first: depth, text.
    std::vector<std::pair<int, std::wstring>> Nodes()
    {
        std::vector<std::pair<int, std::wstring>> nodes;
        Walk(TreeView_GetRoot(tree.m_hWnd), 0, nodes);
        return nodes;
    }
    // Pre-order: each sibling, then its whole subtree at depth + 1. For the root this gives
    // Gavelin at 0, then its children at 1, and so on.
    void Walk(HTREEITEM node, int depth, std::vector<std::pair<int, std::wstring>>& nodes)
    {
        for (; node; node = TreeView_GetNextSibling(tree.m_hWnd, node)) {
            nodes.emplace_back(depth, tree.GetNodeText(node));
            Walk(TreeView_GetChild(tree.m_hWnd, node), depth + 1, nodes);
        }
    }
};

// GUID_NULL as parent puts the folder at the top level. Callers use the returned FolderId as the
// parent of later folders, so it depends on AddFolder writing the new id into the record it was
// given.
CFolder AddFolder(CGavelinDB& store, const wchar_t* name, const GUID& parent = GUID_NULL)
{
    CFolder folder;
    folder.FolderName = name;
    folder.ParentFolderId = parent;
    EXPECT_EQ(S_OK, store.AddFolder(folder));
    return folder;
}

using Nodes = std::vector<std::pair<int, std::wstring>>;

// Answers folder data that loops: the top folder A holds B, B holds C, and C holds A again (and itself).
class CyclicStore : public CGavelinRegistryDB {
public:
    // Only GetAllFolders is replaced; the rest of the store is the real registry store with
    // TwoGroups as its initial data.
    CyclicStore() : CGavelinRegistryDB(kStoreVersion2015, TwoGroups) {}
    GUID a = {0xA, 0, 0, {0}}, b = {0xB, 0, 0, {0}}, c = {0xC, 0, 0, {0}};
    // Counts GetAllFolders calls, so the test can show that the tree asks for the folders a
    // bounded number of times and does not chase the loop.
    int calls = 0;
    HRESULT GetAllFolders(std::vector<CFolder>& folders) override
    {
        ++calls;
        auto folder = [](const GUID& id, const GUID& parentId, const wchar_t* name) {
            CFolder f;
            f.FolderId = id;
            f.ParentFolderId = parentId;
            f.FolderName = name;
            return f;
        };
        // Appends without clearing, in this order: A at the top, B under A, C under B, then A
        // again under C and C under itself. So A and C each appear twice under different parents.
        folders.insert(folders.end(), {folder(a, GUID_NULL, L"A"), folder(b, a, L"B"), folder(c, b, L"C"),
                                       folder(a, c, L"A"), folder(c, c, L"C")});
        return S_OK;
    }
};

// Every node below the start depth first: depth, kind, id, text.
using NodeRecords = std::vector<std::tuple<int, DWORD, std::wstring, std::wstring>>;

// An ASSERT failure here only returns from this call, and the test goes on with a shorter list,
// which then fails the comparison.
void WalkRecords(const CGavelinTreeCtrl& tree, HTREEITEM node, int depth, NodeRecords& nodes)
{
    for (; node; node = TreeView_GetNextSibling(tree.m_hWnd, node)) {
        const CGavelinTreeItem* record = tree.GetItemRecord(node);
        ASSERT_NE(nullptr, record);
        nodes.emplace_back(depth, record->Kind, GuidToString(record->Id), tree.GetNodeText(node));
        WalkRecords(tree, TreeView_GetChild(tree.m_hWnd, node), depth + 1, nodes);
    }
}

// The folder tree as one store listing per folder gives it: each folder's sub-folders depth first in the order the
// store lists them, then its hosts.
void ListFolder(CGavelinDB& store, const GUID& id, int depth, bool withHosts, NodeRecords& nodes)
{
    // One GetFolders call per folder, recursing into each sub-folder before its next sibling, the
    // same shape the tree is expected to have.
    std::vector<CFolder> folders;
    ASSERT_EQ(S_OK, store.GetFolders(id, folders));
    for (const CFolder& folder : folders) {
        nodes.emplace_back(depth, TreeNodeFolder, GuidToString(folder.FolderId), folder.FolderName);
        ListFolder(store, folder.FolderId, depth + 1, withHosts, nodes);
    }
    // Hosts are placed after the whole sub-folder subtree and at the same depth as the folders; in
    // the main window's mask they are left out.
    if (!withHosts) return;
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, store.GetHostsInFolder(id, hosts));
    for (const CHost& host : hosts) nodes.emplace_back(depth, TreeNodeHost, GuidToString(host.HostId), host.DisplayName);
}

CHost AddHost(CGavelinDB& store, const wchar_t* name, const GUID& folderId)
{
    CHost host;
    host.DisplayName = name;
    host.HostName = name;
    host.FolderId = folderId;
    EXPECT_EQ(S_OK, store.AddHost(host));
    return host;
}

}  // namespace

// The claimer records the windows that are created while it exists. The tree's Create must fail,
// and after the tree object is gone the first window it created must no longer exist and the
// parent must have no child left.
TEST(NavigationTree, ATreeThatCannotBeTakenOverIsDestroyedAgain)
{
    Source source;
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 400, nullptr, nullptr, nullptr,
                                  nullptr);
    std::vector<HWND> created;
    {
        CGavelinTreeCtrl tree;
        tree.SetDataSource(&source);
        WindowClaimer claimer;
        EXPECT_FALSE(tree.Create(WS_VISIBLE, {0, 0, 300, 400}, parent, 1045));
        // Copied before the claimer leaves scope.
        created = claimer.claimed;
    }
    ASSERT_FALSE(created.empty());
    EXPECT_FALSE(IsWindow(created[0]));
    EXPECT_EQ(nullptr, GetWindow(parent, GW_CHILD));
    ::DestroyWindow(parent);
}

TEST(NavigationTree, EmptyStoreShowsTheTopNodesInTheirOrder)
{
    ScratchRegistry registry;
    // The initial data adds nothing, so not even the groups node has children.
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    ASSERT_EQ(S_OK, store.Initialize());
    Source source;
    source.store = &store;
    TreeFixture fixture(source, TreeMaskMainWindow);
    EXPECT_EQ((Nodes{{0, L"Gavelin"}, {1, L"すべてのホスト"}, {1, L"フォルダ"}, {1, L"ネットワーク"},
                     {1, L"グループ"}, {1, L"ログ"}, {2, L"アクションログ"}}),
              fixture.Nodes());
    EXPECT_TRUE(source.errors.empty());
    // The folders top node is not returned as the folder with id GUID_NULL.
    EXPECT_EQ(nullptr, fixture.tree.FindFolderNode(GUID_NULL));
    EXPECT_NE(nullptr, fixture.tree.FindLogFolderNode(kLogFolderId));
    EXPECT_EQ(TreeView_GetRoot(fixture.tree.m_hWnd), fixture.tree.FindTopNode(TreeNodeRoot));
}

TEST(NavigationTree, FoldersDepthFirstWithHostsAfterSubfoldersNetworksAndGroupsWithComments)
{
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, TwoGroups);
    ASSERT_EQ(S_OK, store.Initialize());
    CFolder tokyo = AddFolder(store, L"東京");
    CFolder floor = AddFolder(store, L"3F", tokyo.FolderId);
    AddFolder(store, L"会議室", floor.FolderId);
    CHost host;
    host.DisplayName = L"pc-01";
    host.HostName = L"pc-01";
    host.FolderId = tokyo.FolderId;
    ASSERT_EQ(S_OK, store.AddHost(host));
    CNetwork plain, commented;
    plain.NetworkName = L"10.0.0.0/8";
    commented.NetworkName = L"192.168.1.0/24";
    commented.Comment = L"本社";
    ASSERT_EQ(S_OK, store.AddNetwork(plain));
    ASSERT_EQ(S_OK, store.AddNetwork(commented));

    Source source;
    source.store = &store;
    {
        TreeFixture fixture(source, TreeMaskMainWindow);
        // A network or group with a comment reads "name (comment)"; one without a comment shows
        // just its name. The main window's mask shows no hosts, so pc-01 is missing here.
        EXPECT_EQ((Nodes{{0, L"Gavelin"},          {1, L"すべてのホスト"},      {1, L"フォルダ"},
                         {2, L"東京"},             {3, L"3F"},                  {4, L"会議室"},
                         {1, L"ネットワーク"},     {2, L"10.0.0.0/8"},          {2, L"192.168.1.0/24 (本社)"},
                         {1, L"グループ"},         {2, L"グループA"},           {2, L"グループB (営業部)"},
                         {1, L"ログ"},             {2, L"アクションログ"}}),
                  fixture.Nodes());
        HTREEITEM node = fixture.tree.FindFolderNode(floor.FolderId);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(L"3F", fixture.tree.GetNodeText(node));
        EXPECT_EQ(static_cast<DWORD>(TreeNodeFolder), fixture.tree.GetItemRecord(node)->Kind);
    }
    {
        // Folders only, with their hosts after the sub-folders (the host choice dialog's mask).
        TreeFixture fixture(source, TreeMaskFolders | TreeMaskHosts);
        // Only the folders top node remains under the root, and pc-01 comes at depth 3, after the
        // whole 3F subtree of 東京.
        EXPECT_EQ((Nodes{{0, L"Gavelin"}, {1, L"フォルダ"}, {2, L"東京"}, {3, L"3F"}, {4, L"会議室"}, {3, L"pc-01"}}),
                  fixture.Nodes());
    }
    EXPECT_TRUE(source.errors.empty());
}

TEST(NavigationTree, FoldersAndHostsStandAsTheStoresListingPerFolderGivesThem)
{
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, TwoGroups);
    ASSERT_EQ(S_OK, store.Initialize());
    // Three levels, added out of name order, with names whose locale order is not their code order ("b" and "B" are
    // siblings under different parents only: the name check folds ASCII case).
    const GUID b = AddFolder(store, L"b").FolderId;
    const GUID upperB = AddFolder(store, L"B", b).FolderId;
    const GUID kana = AddFolder(store, L"ｱ").FolderId;
    AddFolder(store, L"a10");
    const GUID a9 = AddFolder(store, L"a9").FolderId;
    const GUID x = AddFolder(store, L"x", upperB).FolderId;
    AddFolder(store, L"ア", kana);
    AddFolder(store, L"_", kana);
    AddFolder(store, L"y", upperB);
    AddHost(store, L"pc-top-2", GUID_NULL);
    AddHost(store, L"pc-top-1", GUID_NULL);
    AddHost(store, L"pc-x", x);
    AddHost(store, L"pc-B-2", upperB);
    AddHost(store, L"pc-B-1", upperB);
    AddHost(store, L"pc-a9", a9);

    struct Case {
        const char* what;
        DWORD mask;
        bool withHosts;
    } cases[] = {
        {"the main window's folders", TreeMaskMainWindow, false},
        {"folders with their hosts, as the host choice dialog shows them", TreeMaskFolders | TreeMaskHosts, true},
    };
    for (const Case& c : cases) {
        Source source;
        source.store = &store;
        TreeFixture fixture(source, c.mask);
        HTREEITEM foldersRoot = fixture.tree.FindTopNode(TreeNodeFoldersRoot);
        ASSERT_NE(nullptr, foldersRoot) << c.what;
        NodeRecords shown, listed;
        // The tree is read from the children of its folders node at depth 0, which matches
        // ListFolder starting from GUID_NULL at depth 0.
        WalkRecords(fixture.tree, TreeView_GetChild(fixture.tree.m_hWnd, foldersRoot), 0, shown);
        ListFolder(store, GUID_NULL, 0, c.withHosts, listed);
        EXPECT_EQ(listed, shown) << c.what;
        // Nine folders (b, B, ｱ, a10, a9, x, ア, _, y) plus six hosts: 9 + 6 = 15 nodes with hosts,
        // 9 without.
        EXPECT_EQ(c.withHosts ? 15u : 9u, shown.size()) << c.what;
        EXPECT_TRUE(source.errors.empty()) << c.what;
    }
}

TEST(NavigationTree, UnreadableRecordsAreReportedOnceAndTheRestOfTheTreeStays)
{
    const HRESULT notFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    struct Case {
        const char* what;
        const wchar_t* list;  // the list whose record loses its name
        DWORD mask;
        Nodes expected;
    } cases[] = {
        {"a folder: no folders, the networks and groups still show", L"Folders", TreeMaskMainWindow,
         Nodes{{0, L"Gavelin"}, {1, L"すべてのホスト"}, {1, L"フォルダ"}, {1, L"ネットワーク"}, {1, L"グループ"},
               {2, L"グループA"}, {2, L"グループB (営業部)"}, {1, L"ログ"}, {2, L"アクションログ"}}},
        {"a host: the folders without any host, one report for all of them", L"Hosts", TreeMaskFolders | TreeMaskHosts,
         Nodes{{0, L"Gavelin"}, {1, L"フォルダ"}, {2, L"大阪"}, {2, L"東京"}, {3, L"3F"}}},
    };
    for (const Case& c : cases) {
        ScratchRegistry registry;
        CGavelinRegistryDB store(kStoreVersion2015, TwoGroups);
        ASSERT_EQ(S_OK, store.Initialize());
        const CFolder tokyo = AddFolder(store, L"東京");
        const CFolder floor = AddFolder(store, L"3F", tokyo.FolderId);
        AddFolder(store, L"大阪");
        AddHost(store, L"pc-01", tokyo.FolderId);
        const CHost broken = AddHost(store, L"pc-02", floor.FolderId);
        // The folder case damages 3F, and the host case damages pc-02 inside 3F. Each loses its
        // name value by a raw registry delete under its list's key.
        const GUID damaged = std::wstring(c.list) == L"Folders" ? floor.FolderId : broken.HostId;
        const wchar_t* value = std::wstring(c.list) == L"Folders" ? L"FolderName" : L"DisplayName";
        DeleteRawValue(store.GetKeyPath(c.list) + L"\\" + GuidToString(damaged), value);

        Source source;
        source.store = &store;
        TreeFixture fixture(source, c.mask);
        EXPECT_EQ(c.expected, fixture.Nodes()) << c.what;
        // Exactly one report, message 13019 with file-not-found, even though only one record is
        // damaged and the rest of its list is readable.
        EXPECT_EQ((std::vector<std::pair<UINT, HRESULT>>{{13019, notFound}}), source.errors) << c.what;
    }
}

TEST(NavigationTree, WithoutAStoreEveryFillReportsTheStoreAsUnavailable)
{
    Source source;
    TreeFixture fixture(source, TreeMaskMainWindow);
    // Three fills report, in this order, each with E_DATABASE_NOT_AVAILABLE.
    EXPECT_EQ((std::vector<std::pair<UINT, HRESULT>>{{13019, E_DATABASE_NOT_AVAILABLE},
                                                     {13024, E_DATABASE_NOT_AVAILABLE},
                                                     {13020, E_DATABASE_NOT_AVAILABLE}}),
              source.errors);
    // Seven nodes still show: Gavelin, its five top nodes, and アクションログ under ログ.
    EXPECT_EQ(7u, fixture.Nodes().size());
}

TEST(NavigationTree, CyclicFolderDataShowsEachFolderOnceAndReportsOnce)
{
    ScratchRegistry registry;
    CyclicStore store;
    ASSERT_EQ(S_OK, store.Initialize());
    Source source;
    source.store = &store;
    TreeFixture fixture(source, TreeMaskFolders);
    // With the folders-only mask, A, B and C each show once, in a single chain, and the repeated A
    // and C entries are dropped.
    EXPECT_EQ((Nodes{{0, L"Gavelin"}, {1, L"フォルダ"}, {2, L"A"}, {3, L"B"}, {4, L"C"}}), fixture.Nodes());
    EXPECT_EQ((std::vector<std::pair<UINT, HRESULT>>{{13019, HRESULT_FROM_WIN32(ERROR_INVALID_DATA)}}),
              source.errors);
    EXPECT_LT(store.calls, 10);

    // A rebuild reports the damage again, once.
    fixture.tree.Rebuild();
    EXPECT_EQ(2u, source.errors.size());
}

TEST(NavigationTree, NodeUpdatesAndDeletesKeepTheRecords)
{
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, TwoGroups);
    ASSERT_EQ(S_OK, store.Initialize());
    CFolder tokyo = AddFolder(store, L"東京");
    Source source;
    source.store = &store;
    TreeFixture fixture(source, TreeMaskMainWindow);
    HWND tree = fixture.tree.m_hWnd;

    // Folder nodes are added under the selected node. Deleting 東京 later also removes 大阪, which
    // shows that 大阪 was placed beneath it.
    fixture.tree.SelectFolderNode(tokyo.FolderId);
    CFolder osaka;
    osaka.FolderId = GUID{0x05A, 0, 0, {0}};
    osaka.FolderName = L"大阪";
    EXPECT_TRUE(fixture.tree.AddFolderNode(osaka));
    ASSERT_NE(nullptr, fixture.tree.FindFolderNode(osaka.FolderId));

    tokyo.FolderName = L"東京本社";
    tokyo.ObjectId = GUID{0x0B, 0, 0, {0}};
    HTREEITEM selected = fixture.tree.GetSelectedNode();
    // The update keeps the node's handle, changes its text and stores ObjectId as the record's
    // Key.
    EXPECT_EQ(selected, fixture.tree.UpdateFolderNode(selected, tokyo));
    EXPECT_EQ(L"東京本社", fixture.tree.GetNodeText(selected));
    EXPECT_TRUE(IsEqualGUID(tokyo.ObjectId, fixture.tree.GetItemRecord(selected)->Key));

    // Deletes the selected folder node along with its whole subtree.
    fixture.tree.DeleteFolderNode();
    EXPECT_EQ(nullptr, fixture.tree.FindFolderNode(tokyo.FolderId));
    EXPECT_EQ(nullptr, fixture.tree.FindFolderNode(osaka.FolderId));

    TreeView_SelectItem(tree, fixture.tree.FindTopNode(TreeNodeNetworksRoot));
    CNetwork network;
    network.NetworkId = GUID{0x0E, 0, 0, {0}};
    network.NetworkName = L"LAN";
    network.Comment = L"2F";
    // Added under the selected networks root; the comment appears in parentheses, as it does when
    // the tree is filled.
    EXPECT_TRUE(fixture.tree.AddNetworkNode(network));
    HTREEITEM added = TreeView_GetChild(tree, fixture.tree.FindTopNode(TreeNodeNetworksRoot));
    EXPECT_EQ(L"LAN (2F)", fixture.tree.GetNodeText(added));
    TreeView_SelectItem(tree, added);
    fixture.tree.DeleteNode();
    EXPECT_EQ(nullptr, TreeView_GetChild(tree, fixture.tree.FindTopNode(TreeNodeNetworksRoot)));

    // With no node selected, there is no place to add a folder, so AddFolderNode refuses.
    TreeView_SelectItem(tree, nullptr);
    EXPECT_FALSE(fixture.tree.AddFolderNode(osaka));
}
