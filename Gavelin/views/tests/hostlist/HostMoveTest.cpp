/*
 * Tests moving hosts between folders from the list view: the move command with its folder-choice
 * dialog, how failures are reported, drops onto tree nodes, and the start of a row drag. The
 * fixture puts alpha, beta and gamma in tokyo, with an empty osaka below it, and shows tokyo
 * sorted by name, so moved hosts leave the list. AnswerDialogs installs a dialog init hook that
 * answers the folder choice and error boxes, and each test clears it after routing the command.
 * Drop tests set the site's drop-node fields, and the drag test swaps in its own drag loop.
 */
#include "HostListTestSupport.h"

#include "res/Resource.h"
#include "model/ResultCodes.h"
#include "testing/DialogDriver.h"
#include "ui/OleDragDrop.h"
#include "views/GavelinFolderSelectDlg.h"
#include "views/TreeRules.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Hosts in folder 東京 (the tree's selected node) and an empty folder 大阪 below it: moving takes hosts out of the list.
class HostMoveTest : public HostListTest {
protected:
    void SetUp() override
    {
        HostListTest::SetUp();
        // tokyo sits at the top level (a null parent), and osaka is its child.
        tokyo = AddFolder(GUID_NULL, L"東京");
        osaka = AddFolder(tokyo.FolderId, L"大阪");
        hosts = {KitHost(L"alpha", 0x0A000001), KitHost(L"beta", 0x0A000002), KitHost(L"gamma", 0x0A000003)};
        for (CHost& host : hosts) host.FolderId = tokyo.FolderId;
        AddHosts(hosts);
        m_site.nodeKind = HostListNodeFolder;
        m_site.nodeId = tokyo.FolderId;
        m_site.currentFolder = tokyo.FolderId;
        CreateView();
        m_view->Refresh();
        // Commands are sent to the view directly rather than routed; rows 0, 1 and 2 are alpha,
        // beta and gamma.
        m_view->OnCommand(ID_VIEW_DETAILS);
        m_view->OnCommand(ID_SORT_BY_NAME);
        ASSERT_EQ(3u, ColumnTexts(0).size());
    }
    CFolder AddFolder(const GUID& parent, const std::wstring& name)
    {
        CFolder folder;
        folder.ParentFolderId = parent;
        folder.FolderName = name;
        // EXPECT rather than ASSERT, so the folder is still returned to the caller when adding
        // fails.
        EXPECT_EQ(S_OK, m_store->AddFolder(folder));
        return folder;
    }
    // The names of the hosts the store holds in a folder, sorted.
    std::vector<std::wstring> NamesIn(const GUID& folder)
    {
        std::vector<CHost> found;
        EXPECT_EQ(S_OK, m_store->GetHostsInFolder(folder, found));
        std::vector<std::wstring> names;
        for (const CHost& host : found) names.push_back(host.DisplayName);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The names the list shows, sorted.
    std::vector<std::wstring> Listed() const
    {
        std::vector<std::wstring> names = ColumnTexts(0);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::wstring> Names(std::initializer_list<const wchar_t*> names)
    {
        // Turns literals into the wstring vector that the comparisons need.
        return {names.begin(), names.end()};
    }

    CFolder tokyo, osaka;
    std::vector<CHost> hosts;
};

// Answers the dialogs a move opens: the folder choice with the folder node of that caption (the folders root for an
// empty one) and OK, or Cancel when `cancel`; an error box with OK, its details kept in `errors`.
void AnswerDialogs(const std::wstring& folder, std::vector<std::wstring>* errors = nullptr, bool cancel = false)
{
    CDialog::SetInitHook([folder, errors, cancel](CDialog& dialog) {
        // Error boxes have their details text kept and are closed with a posted OK, which is
        // handled once the dialog's modal loop runs.
        if (dialog.m_templateId == IDD_ERROR_MESSAGE) {
            if (errors) errors->push_back(DialogDriver::ItemText(dialog.m_hWnd, IDC_ERROR_DETAILS));
            PostMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
            return;
        }
        if (dialog.m_templateId != IDD_FOLDER_SELECT) return;
        auto& choice = static_cast<CGavelinFolderSelectDlg&>(dialog);
        CGavelinTreeCtrl& tree = choice.Tree();
        // The search starts at the folders root, so an empty caption leaves the root selected.
        HTREEITEM node = tree.FindTopNode(TreeNodeFoldersRoot);
        for (HTREEITEM next = node; next && !folder.empty(); next = TreeView_GetNextVisible(tree.m_hWnd, next)) {
            // Each visited node is expanded so that its children become visible to the next step
            // of the walk; this is how osaka, below tokyo, is reached. When captions repeat, the
            // last match wins.
            TreeView_Expand(tree.m_hWnd, next, TVE_EXPAND);
            if (tree.GetNodeText(next) == folder) node = next;
        }
        TreeView_SelectItem(tree.m_hWnd, node);
        // Posted, so the button is handled after the selection has been made and the dialog is
        // running.
        PostMessageW(dialog.m_hWnd, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0);
    });
}

}  // namespace

TEST_F(HostMoveTest, MoveToFolderMovesTheSelectedHostsToTheChosenFolder)
{
    // The move command is disabled without a selection and enabled once rows are selected.
    EXPECT_FALSE(DialogDriver::IsCommandEnabled(m_frame, ID_HOST_MOVE_TO_FOLDER));
    SelectRows({0, 2});
    EXPECT_TRUE(DialogDriver::IsCommandEnabled(m_frame, ID_HOST_MOVE_TO_FOLDER));
    AnswerDialogs(L"大阪");
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_MOVE_TO_FOLDER));
    // Cleared so later dialogs are not answered by this hook.
    CDialog::SetInitHook({});
    EXPECT_EQ(Names({L"alpha", L"gamma"}), NamesIn(osaka.FolderId));
    EXPECT_EQ(Names({L"beta"}), NamesIn(tokyo.FolderId));
    // The list shows the tree's folder again: what is left in it.
    EXPECT_EQ(Listed(), Names({L"beta"}));

    // The folders root is the top level.
    SelectRows({0});
    // An empty caption chooses the folders root, so beta moves to the top level (GUID_NULL).
    AnswerDialogs(L"");
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_MOVE_TO_FOLDER));
    CDialog::SetInitHook({});
    EXPECT_EQ(Names({L"beta"}), NamesIn(GUID_NULL));
    // tokyo is now empty, so the list shows no rows.
    EXPECT_TRUE(ColumnTexts(0).empty());
}

TEST_F(HostMoveTest, ACancelledChoiceMovesNothing)
{
    SelectRows({1});
    // osaka is chosen in the tree but Cancel is posted, so nothing moves.
    AnswerDialogs(L"大阪", nullptr, true);
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_MOVE_TO_FOLDER));
    CDialog::SetInitHook({});
    EXPECT_TRUE(NamesIn(osaka.FolderId).empty());
    EXPECT_EQ(Listed(), Names({L"alpha", L"beta", L"gamma"}));
}

TEST_F(HostMoveTest, AFailedMoveIsReportedAndTheListShowsWhatTheStoreHolds)
{
    // 大阪 already holds a "beta": alpha moves, beta is refused by name, gamma after it stays.
    CHost other = KitHost(L"beta", 0x0A000009);
    other.FolderId = osaka.FolderId;
    // A second beta in osaka makes the store refuse the move of the first beta by name.
    ASSERT_EQ(S_OK, m_store->AddHost(other));
    SelectRows({0, 1, 2});
    std::vector<std::wstring> errors;
    AnswerDialogs(L"大阪", &errors);
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_MOVE_TO_FOLDER));
    CDialog::SetInitHook({});
    ASSERT_EQ(1u, errors.size());
    // The details hold both the move-failure message and the result code the store returned.
    EXPECT_NE(std::wstring::npos, errors[0].find(L"[MSG13030] ホストの移動に失敗しました。"));
    EXPECT_NE(std::wstring::npos, errors[0].find(L"0xA004271B"));
    const std::vector<std::wstring> left = NamesIn(tokyo.FolderId);
    // After the failure, the list shows exactly what the store still holds in tokyo.
    EXPECT_EQ(Listed(), left);
    EXPECT_NE(std::find(left.begin(), left.end(), L"beta"), left.end());
}

TEST_F(HostMoveTest, AStoreThatCannotReadTheHostsIsReportedAndNothingMoves)
{
    SelectRows({0});
    // The store is removed from the site after the view exists, so the move's read of the hosts
    // fails.
    m_site.store = nullptr;
    std::vector<std::wstring> errors;
    AnswerDialogs(L"大阪", &errors);
    ASSERT_TRUE(m_frame.RouteCommand(ID_HOST_MOVE_TO_FOLDER));
    CDialog::SetInitHook({});
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::wstring::npos, errors[0].find(L"[MSG13021] ホスト情報の取得に失敗しました。"));
    EXPECT_TRUE(NamesIn(osaka.FolderId).empty());
}

// A drop moves the selected hosts only onto the folders root or a folder of the main window's tree.
TEST_F(HostMoveTest, ADropMovesTheSelectedHostsOnlyOntoAFolderOrTheFoldersRoot)
{
    struct Case {
        const char* what;
        bool hasNode;
        DWORD kind;
        bool toOsaka;  // the node's id: 大阪, else GUID_NULL
        bool moves;
    };
    const Case cases[] = {
        {"no drop-highlighted node", false, HostListNodeFolder, true, false},
        {"all hosts", true, HostListNodeAllHosts, false, false},
        {"a network", true, HostListNodeNetwork, true, false},
        {"a group", true, HostListNodeGroup, true, false},
        {"a host node", true, 9, true, false},
        {"a folder", true, HostListNodeFolder, true, true},
        {"the folders root", true, HostListNodeFoldersRoot, false, true},
    };
    // Each case moves the first row. alpha stays row 0 through the five non-moving cases, "a
    // folder" moves alpha to osaka, and "the folders root" then moves beta, so the list never runs
    // empty.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SelectRows({0});
        ASSERT_FALSE(ColumnTexts(0).empty());
        const std::wstring moved = ColumnTexts(0)[0];
        m_site.hasDropNode = test.hasNode;
        m_site.dropNodeKind = test.kind;
        m_site.dropNodeId = test.toOsaka ? osaka.FolderId : GUID_NULL;
        ASSERT_TRUE(m_frame.RouteCommand(ID_DROP_HOSTS));
        // The case's node id decides which folder is checked: osaka, or the top level for
        // GUID_NULL.
        const std::vector<std::wstring> target = NamesIn(test.toOsaka ? osaka.FolderId : GUID_NULL);
        const bool arrived = std::find(target.begin(), target.end(), moved) != target.end();
        EXPECT_EQ(test.moves, arrived);
        const std::vector<std::wstring> listed = ColumnTexts(0);
        // The moved host stays listed exactly when the drop does not move it.
        EXPECT_EQ(!test.moves, std::find(listed.begin(), listed.end(), moved) != listed.end());
    }
}

// The drag that a row drag starts: the platform's loop cannot run here, so a loop of the test's own takes its data.
TEST_F(HostMoveTest, DraggingRowsOffersTheHostListFormatForAMoveOnly)
{
    struct Seen {
        int drags = 0;
        bool hostList = false;
        bool folder = false;
        DWORD allowed = 0;
        std::vector<BYTE> bytes;
    } seen;
    // Replaces the platform's drag loop with one that records the data object, checks that a drop
    // source is passed and reports a move drop; the previous loop is restored after the
    // notification.
    DragLoop previous = SetDragLoop([&seen](IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
        ++seen.drags;
        seen.hostList = DataOffersFormat(data, HostListClipboardFormat());
        seen.folder = DataOffersFormat(data, FolderClipboardFormat());
        seen.allowed = allowed;
        FORMATETC format = {HostListClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        if (data->GetData(&format, &medium) == S_OK) {
            // The buffer is sized to the host list data but filled with zeros, so only its size is
            // compared below.
            seen.bytes.assign(GlobalSize(medium.hGlobal), 0);
            ReleaseStgMedium(&medium);
        }
        EXPECT_NE(nullptr, source);
        *effect = DROPEFFECT_MOVE;
        return DRAGDROP_S_DROP;
    });
    SelectRows({1});
    NMLISTVIEW begin = {};
    begin.hdr.hwndFrom = m_view->m_hWnd;
    // Uses the view's own control id so that the frame routes the notification to the view.
    begin.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_view->m_hWnd));
    begin.hdr.code = LVN_BEGINDRAG;
    begin.iItem = 1;
    const LRESULT answer = SendMessageW(m_frame.m_hWnd, WM_NOTIFY, begin.hdr.idFrom, reinterpret_cast<LPARAM>(&begin));
    SetDragLoop(previous);
    EXPECT_EQ(0, answer);
    EXPECT_EQ(1, seen.drags);
    EXPECT_TRUE(seen.hostList);
    EXPECT_FALSE(seen.folder);
    // Only a move is allowed: the drag offers no copy.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), seen.allowed);
    EXPECT_EQ(4u, seen.bytes.size());
}
