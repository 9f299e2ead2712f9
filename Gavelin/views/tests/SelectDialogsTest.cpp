#include "testing/DialogDriver.h"
#include "testing/StandInViewSite.h"
#include "views/GavelinFolderSelectDlg.h"
#include "views/GavelinHostSelectDlg.h"
#include "views/TreeSelectRules.h"
#include "model/ResultCodes.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "ui/DpiInfo.h"

#include "base/Guid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using namespace DialogDriver;

namespace {

// A node as the test reads the tree: its depth, kind and caption.
struct Node {
    int depth;
    DWORD kind;
    std::wstring text;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of nodes, and PrintTo below
    // makes gtest print them readably on failure.
    bool operator==(const Node&) const = default;
};

void PrintTo(const Node& node, std::ostream* out)
{
    *out << node.depth << "/" << node.kind << "/" << testing::PrintToString(node.text);
}

// Pre-order walk: each sibling is recorded and then its children at depth + 1. A node without an
// item record is recorded with kind 0.
void Walk(CGavelinTreeCtrl& tree, HTREEITEM node, int depth, std::vector<Node>& out)
{
    for (; node; node = TreeView_GetNextSibling(tree.m_hWnd, node)) {
        const CGavelinTreeItem* record = tree.GetItemRecord(node);
        out.push_back({depth, record ? record->Kind : 0, tree.GetNodeText(node)});
        Walk(tree, TreeView_GetChild(tree.m_hWnd, node), depth + 1, out);
    }
}

std::vector<Node> Nodes(CGavelinTreeCtrl& tree)
{
    std::vector<Node> nodes;
    Walk(tree, TreeView_GetRoot(tree.m_hWnd), 0, nodes);
    return nodes;
}

// The first node of a kind and caption, depth first.
HTREEITEM FindNode(CGavelinTreeCtrl& tree, HTREEITEM node, DWORD kind, const std::wstring& text)
{
    for (; node; node = TreeView_GetNextSibling(tree.m_hWnd, node)) {
        const CGavelinTreeItem* record = tree.GetItemRecord(node);
        if (record && record->Kind == kind && tree.GetNodeText(node) == text) return node;
        // A node's children are searched before its next sibling, so the first match in display
        // order wins.
        if (HTREEITEM found = FindNode(tree, TreeView_GetChild(tree.m_hWnd, node), kind, text)) return found;
    }
    return nullptr;
}

void Select(CGavelinTreeCtrl& tree, DWORD kind, const std::wstring& text)
{
    HTREEITEM node = FindNode(tree, TreeView_GetRoot(tree.m_hWnd), kind, text);
    // A failed assertion here ends only this helper. The calling test carries on with whatever
    // node was selected before.
    ASSERT_NE(nullptr, node) << "no node " << kind;
    TreeView_SelectItem(tree.m_hWnd, node);
}

// Selects a node and checks OK: enabled for a node the dialog takes; otherwise disabled, and pressing it anyway
// (Enter) leaves the dialog open.
void SelectAndCheckOk(CTreeSelectDlg& dialog, DWORD kind, const std::wstring& text, bool takes)
{
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    Select(dialog.Tree(), kind, text);
    EXPECT_EQ(takes, IsEnabled(dialog.m_hWnd, IDOK));
    if (takes) return;
    // Sending IDOK directly skips the disabled button, the way Enter would. The dialog must ignore
    // it and stay created.
    SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_NE(nullptr, dialog.m_hWnd);
}

// A store of two folders (本社 with 支店 under it) and three hosts: two in 本社, one at the top level.
class SelectDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store must initialize inside the scratch registry before any folder or host is
        // added.
        ASSERT_EQ(S_OK, store.Initialize());
        head = AddFolder(GUID_NULL, L"本社");
        // head.FolderId, as AddFolder left it, is the parent here, so head must be added first.
        branch = AddFolder(head.FolderId, L"支店");
        hostA = AddHost(L"PC-A", head.FolderId);
        hostB = AddHost(L"PC-B", head.FolderId);
        hostTop = AddHost(L"PC-TOP", GUID_NULL);
        site.store = &store;
    }
    CFolder AddFolder(const GUID& parent, const std::wstring& name)
    {
        CFolder folder;
        folder.ParentFolderId = parent;
        folder.FolderName = name;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(S_OK, store.AddFolder(folder));
        return folder;
    }
    CHost AddHost(const std::wstring& name, const GUID& folder)
    {
        CHost host;
        host.DisplayName = name;
        host.HostName = name;
        host.FolderId = folder;
        EXPECT_EQ(S_OK, store.AddHost(host));
        return host;
    }

    // Declared before the store, so the scratch registry is in place when the store is constructed
    // and is still there when the store is destroyed.
    ScratchRegistry registry;
    CGavelinRegistryDB store{kStoreVersion2015, [](CGavelinData&) { return S_OK; }};
    CStandInViewSite site;
    CFolder head, branch;
    CHost hostA, hostB, hostTop;
};

}  // namespace

TEST(TreeSelectRules, KindsEachChoiceTakes)
{
    struct Case {
        DWORD kind;
        bool folder;
        bool host;
    };
    // The folder choice takes the folders root and folders. The host choice takes only hosts. Kind
    // 0 stands for a node without a record and is taken by neither.
    const Case cases[] = {
        {TreeNodeRoot, false, false},     {TreeNodeAllHosts, false, false}, {TreeNodeFoldersRoot, true, false},
        {TreeNodeFolder, true, false},    {TreeNodeNetwork, false, false},  {TreeNodeGroup, false, false},
        {TreeNodeHost, false, true},      {TreeNodeLogEntry, false, false}, {0, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        EXPECT_EQ(test.folder, IsFolderChoiceKind(test.kind));
        EXPECT_EQ(test.host, IsHostChoiceKind(test.kind));
    }
    // Folders only, and folders with their hosts; neither with context menus.
    EXPECT_EQ(0x2u, FolderSelectNodeMask);
    EXPECT_EQ(0x10000002u, HostSelectNodeMask);
    // Each choice's mask must lack the context-menu bit.
    EXPECT_EQ(0u, static_cast<DWORD>(FolderSelectNodeMask) & TreeMaskContextMenu);
    EXPECT_EQ(0u, static_cast<DWORD>(HostSelectNodeMask) & TreeMaskContextMenu);
}

TEST(TreeSelectRules, LayoutKeepsTheButtonSizesAndScalesTheMargins)
{
    struct Case {
        const char* what;
        SIZE client;
        int dpi;
        RECT tree, ok, cancel;
    };
    // At 96 dpi: tree margins are 10 at the sides, 50 at the bottom and 50 at the top, the buttons
    // sit 10 from the right and bottom with 5 between them, and the buttons keep 75x23. At 144 dpi
    // the margins become 15 and 75, the gap becomes 8, and the buttons keep their sizes. In a
    // 60x80 client nothing is clamped: the tree's height collapses to zero and the OK button's
    // left goes to -95.
    const Case cases[] = {
        {"96 dpi", {400, 400}, 96, {10, 50, 390, 350}, {245, 367, 320, 390}, {325, 367, 390, 390}},
        {"144 dpi", {600, 600}, 144, {15, 75, 585, 525}, {419, 562, 494, 585}, {502, 562, 585, 585}},
        {"too small for the margins", {60, 80}, 96, {10, 50, 50, 50}, {-95, 47, -20, 70}, {-15, 47, 50, 70}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const SIZE ok = {75, 23};
        // The cancel width comes from the expected rectangle, so each case sets its own: 65 at 96
        // dpi and 83 at 144 dpi.
        const SIZE cancel = {test.cancel.right - test.cancel.left, 23};
        TreeSelectLayout layout = LayoutTreeSelect(test.client, ok, cancel, test.dpi, test.dpi);
        EXPECT_TRUE(EqualRect(&test.tree, &layout.tree));
        EXPECT_TRUE(EqualRect(&test.ok, &layout.ok))
            << layout.ok.left << "," << layout.ok.top << "," << layout.ok.right << "," << layout.ok.bottom;
        EXPECT_TRUE(EqualRect(&test.cancel, &layout.cancel));
    }
}

TEST_F(SelectDialogs, FolderChoiceShowsOnlyFoldersAndTakesTheRootOrAFolder)
{
    CGavelinFolderSelectDlg dialog(&site);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"フォルダ選択", Text(hwnd));
    CGavelinTreeCtrl& tree = dialog.Tree();
    ASSERT_NE(nullptr, tree.m_hWnd);
    EXPECT_EQ(IDW_FOLDER_TREE, GetDlgCtrlID(tree.m_hWnd));
    const std::vector<Node> expected = {
        {0, TreeNodeRoot, L"Gavelin"},
        {1, TreeNodeFoldersRoot, L"フォルダ"},
        {2, TreeNodeFolder, L"本社"},
        {3, TreeNodeFolder, L"支店"},
    };
    EXPECT_EQ(expected, Nodes(tree));
    EXPECT_TRUE(site.treeErrors.empty());

    // Nothing chosen yet: OK waits.
    EXPECT_FALSE(IsEnabled(hwnd, IDOK));
    SelectAndCheckOk(dialog, TreeNodeRoot, L"Gavelin", false);
    SelectAndCheckOk(dialog, TreeNodeFolder, L"支店", true);
    // Choosing the folders root means the top level, which the dialog reports as GUID_NULL after
    // OK.
    SelectAndCheckOk(dialog, TreeNodeFoldersRoot, L"フォルダ", true);
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, dialog.GetSelectedId()));
}

TEST_F(SelectDialogs, FolderChoiceRunsModallyToTheChosenFolderOrCancel)
{
    CGavelinFolderSelectDlg chosen(&site);
    // The lambda runs while the modal loop is live, and RunModal returns the dialog's end code.
    INT_PTR result = RunModal(chosen, [&chosen](HWND hwnd) {
        Select(chosen.Tree(), TreeNodeFolder, L"支店");
        Click(hwnd, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(IsEqualGUID(branch.FolderId, chosen.GetSelectedId()));

    CGavelinFolderSelectDlg cancelled(&site);
    result = RunModal(cancelled, [&cancelled](HWND hwnd) {
        Select(cancelled.Tree(), TreeNodeFolder, L"本社");
        Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
}

TEST_F(SelectDialogs, HostChoiceShowsEachFoldersHostsAfterItsSubfoldersAndTakesOnlyHosts)
{
    CGavelinHostSelectDlg dialog(&site);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"ホスト選択", Text(hwnd));
    CGavelinTreeCtrl& tree = dialog.Tree();
    const std::vector<Node> expected = {
        {0, TreeNodeRoot, L"Gavelin"},     {1, TreeNodeFoldersRoot, L"フォルダ"}, {2, TreeNodeFolder, L"本社"},
        {3, TreeNodeFolder, L"支店"},      {3, TreeNodeHost, L"PC-A"},           {3, TreeNodeHost, L"PC-B"},
        {2, TreeNodeHost, L"PC-TOP"},
    };
    // A folder's hosts stand in the store's order, which is not their names' order.
    std::vector<Node> nodes = Nodes(tree);
    ASSERT_EQ(expected.size(), nodes.size());
    // Only entries 4 and 5, the hosts of 本社, are sorted. Entry 6, PC-TOP, is the top-level host
    // and follows the folders at depth 2.
    std::sort(nodes.begin() + 4, nodes.begin() + 6, [](const Node& a, const Node& b) { return a.text < b.text; });
    EXPECT_EQ(expected, nodes);

    EXPECT_FALSE(IsEnabled(hwnd, IDOK));
    SelectAndCheckOk(dialog, TreeNodeHost, L"PC-B", true);
    // A folder after a host: OK waits for a host again, and Enter does not return the host chosen before.
    SelectAndCheckOk(dialog, TreeNodeFolder, L"本社", false);
    SelectAndCheckOk(dialog, TreeNodeFoldersRoot, L"フォルダ", false);
    SelectAndCheckOk(dialog, TreeNodeHost, L"PC-TOP", true);
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_TRUE(IsEqualGUID(hostTop.HostId, dialog.GetSelectedId()));
}

TEST_F(SelectDialogs, NoDragStartsFromADialogsTreeAndNoContextMenuShows)
{
    CGavelinHostSelectDlg dialog(&site);
    ASSERT_TRUE(dialog.Create());
    CGavelinTreeCtrl& tree = dialog.Tree();
    EXPECT_TRUE(GetWindowLongW(tree.m_hWnd, GWL_STYLE) & TVS_DISABLEDRAGDROP);
    EXPECT_TRUE(GetWindowLongW(tree.m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(GetWindowLongW(dialog.m_hWnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_EQ(0u, tree.m_nodeMask & TreeMaskContextMenu);
    // The item height is 20 pixels scaled by the vertical DPI.
    EXPECT_EQ(ScaleByDpiY(20), TreeView_GetItemHeight(tree.m_hWnd));
    // The tree's drop target stays unregistered: a drop there would act on the main window's tree.
    EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, RevokeDragDrop(tree.m_hWnd));
}

TEST_F(SelectDialogs, TheDialogCannotBeTrackedBelowItsMinimumAndLaysOutOnResize)
{
    CGavelinFolderSelectDlg dialog(&site);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    MINMAXINFO info = {};
    info.ptMinTrackSize = {100, 100};
    // The structure is seeded below the minimum, so the dialog must raise it to 300 x 300 itself.
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(300, info.ptMinTrackSize.x);
    EXPECT_EQ(300, info.ptMinTrackSize.y);

    SetWindowPos(hwnd, nullptr, 0, 0, 500, 600, SWP_NOMOVE | SWP_NOZORDER);
    RECT client = {};
    GetClientRect(hwnd, &client);
    RECT tree = {};
    GetWindowRect(dialog.Tree().m_hWnd, &tree);
    // Two points map both corners of the rectangle from screen coordinates to the dialog's client
    // coordinates.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&tree), 2);
    EXPECT_EQ(ScaleByDpiY(10), tree.left);
    EXPECT_EQ(client.right - ScaleByDpiY(10), tree.right);
    EXPECT_EQ(client.bottom - ScaleByDpiY(50), tree.bottom);
    RECT cancel = {};
    GetWindowRect(Item(hwnd, IDCANCEL), &cancel);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&cancel), 2);
    EXPECT_EQ(client.right - ScaleByDpi(10), cancel.right);
    EXPECT_EQ(client.bottom - ScaleByDpiY(10), cancel.bottom);
}

TEST_F(SelectDialogs, AStoreThatCannotBeReadLeavesTheFoldersRootAndTellsOnce)
{
    // Without a store the folders cannot be read, so only the fixed root and folders root nodes
    // remain.
    site.store = nullptr;
    CGavelinFolderSelectDlg dialog(&site);
    ASSERT_TRUE(dialog.Create());
    const std::vector<Node> expected = {{0, TreeNodeRoot, L"Gavelin"}, {1, TreeNodeFoldersRoot, L"フォルダ"}};
    EXPECT_EQ(expected, Nodes(dialog.Tree()));
    // Told over the dialog, not over the main window behind it.
    const std::vector<CStandInViewSite::TreeError> errors = {{13019, E_DATABASE_NOT_AVAILABLE, dialog.m_hWnd}};
    // Exactly one error entry is expected, and it names the dialog as its owner window.
    EXPECT_EQ(errors, site.treeErrors);
}
