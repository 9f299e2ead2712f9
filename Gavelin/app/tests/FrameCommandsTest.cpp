// The main window's organising commands in-process: folders, networks and groups on the tree's caret node, the
// settings and data files through the path chooser, and the menus that offer them.
#include "app/TreeCommandRules.h"
#include "base/Text.h"
#include "model/ResultCodes.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/RawRegistry.h"
#include "support/TestPaths.h"
#include "TestFrame.h"
#include "testing/GuiDriver.h"
#include "ui/FileDialogSeam.h"
#include "ui/GuiApp.h"
#include "ui/ListViewText.h"
#include "ui/View.h"
#include "ui/OleDragDrop.h"
#include "views/TreeRules.h"
#include "xml/DefaultData.h"
#include "xml/GavelinDataXmlSerializer.h"

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using namespace DialogDriver;

const wchar_t kProductKey[] = L"Software\\Tanwick\\Gavelin 2015";

// Answers the dialogs the frame opens, in the order they open: each script step names the template it expects and
// what the user does there. Error boxes are closed and their texts and owners kept; a dialog nobody expected is
// cancelled and noted. Every template opened is noted in order.
class DialogScript {
public:
    using Step = std::pair<UINT, std::function<void(HWND)>>;
    DialogScript()
    {
        CDialog::SetInitHook([this](CDialog& dialog) {
            opened.push_back(dialog.m_templateId);
            if (dialog.m_templateId == IDD_ERROR_MESSAGE) {
                errors.push_back(ItemText(dialog.m_hWnd, IDC_ERROR_MESSAGE));
                errorOwners.push_back(GetWindow(dialog.m_hWnd, GW_OWNER));
                dialog.EndDialog(IDOK);
                return;
            }
            if (steps.empty() || steps.front().first != dialog.m_templateId) {
                unexpected.push_back(dialog.m_templateId);
                dialog.EndDialog(IDCANCEL);
                return;
            }
            const Step step = steps.front();
            steps.erase(steps.begin());
            step.second(dialog.m_hWnd);
        });
    }
    ~DialogScript() { CDialog::SetInitHook({}); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void Expect(UINT templateId, std::function<void(HWND)> act) { steps.emplace_back(templateId, std::move(act)); }

    std::vector<Step> steps;
    std::vector<std::wstring> errors;
    std::vector<HWND> errorOwners;
    std::vector<UINT> unexpected;
    std::vector<UINT> opened;
};

// Hands the file commands a path of the test's instead of showing the platform's dialog; an empty path cancels.
class PathChooser {
public:
    explicit PathChooser(std::wstring path = L"")
        : m_previous(SetFileDialogHandler([this](HWND, const FileDialogRequest& request, std::wstring& chosen) {
              requests.push_back(request);
              if (next.empty()) return false;
              chosen = next;
              return true;
          }))
    {
        next = std::move(path);
    }
    ~PathChooser() { SetFileDialogHandler(std::move(m_previous)); }
    PathChooser(const PathChooser&) = delete;
    PathChooser& operator=(const PathChooser&) = delete;

    std::wstring next;
    std::vector<FileDialogRequest> requests;

private:
    FileDialogHandler m_previous;
};

// Everything below the product key, key by key with every value, in one text: two snapshots are equal exactly when
// the store is unchanged byte for byte.
void DumpKey(const std::wstring& path, std::wostringstream& out)
{
    out << L"[" << path << L"]\n";
    for (const auto& [name, value] : Values(path)) {
        out << name << L"=" << value.type << L":";
        for (BYTE b : value.data) out << std::hex << static_cast<int>(b) << L" ";
        out << std::dec << L"\n";
    }
    for (const std::wstring& child : SubKeys(path)) DumpKey(path + L"\\" + child, out);
}

std::wstring StoreSnapshot()
{
    std::wostringstream out;
    DumpKey(kProductKey, out);
    return out.str();
}

std::string ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t FilesIn(const std::wstring& folder)
{
    size_t count = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The store as the document opens it, with the shipped initial data beside the test (the groups A to Z), which every
// import merges in.
CGavelinRegistryDB OpenStore()
{
    return CGavelinRegistryDB(kStoreVersion2015, LoadDefaultData);
}

// The real main window over a store with the groups A to Z, a folder "本社" with a sub-folder "営業" and two hosts
// in "本社", and one network.
struct CommandsFixture : TestFrame {
    GUID head = GUID_NULL;
    GUID sales = GUID_NULL;
    GUID network = GUID_NULL;
    std::vector<GUID> hosts;

    CommandsFixture()
    {
        {
            CGavelinRegistryDB store = OpenStore();
            EXPECT_EQ(S_OK, store.Initialize());
            CFolder folder;
            folder.FolderName = L"本社";
            EXPECT_EQ(S_OK, store.AddFolder(folder));
            head = folder.FolderId;
            CFolder child;
            child.FolderName = L"営業";
            child.ParentFolderId = head;
            EXPECT_EQ(S_OK, store.AddFolder(child));
            sales = child.FolderId;
            for (int i = 0; i < 2; ++i) {
                CHost host;
                host.DisplayName = host.HostName = L"pc-" + std::to_wstring(i);
                host.FolderId = head;
                host.PowerCheckMethod = PowerCheckNone;
                EXPECT_EQ(S_OK, store.AddHost(host));
                hosts.push_back(host.HostId);
            }
            CNetwork net;
            net.NetworkName = L"10.0.0.0/8";
            net.NetworkAddress = 0x0A000000;
            net.SubnetMask = 0xFF000000;
            EXPECT_EQ(S_OK, store.AddNetwork(net));
            network = net.NetworkId;
        }
        Open();
        // The first listing the host list asks for (tree, status run, all hosts) comes before the tests act.
        PumpUntil([&] { return frame->GetFinishedRunCount() >= 1; }, 30000);
    }

    CGavelinTreeCtrl& Tree() { return frame->Tree(); }
    void SelectTop(DWORD kind) { Select(Tree().FindTopNode(kind)); }
    void SelectFolder(const GUID& id) { Select(Tree().FindFolderNode(id)); }
    HTREEITEM FindChild(HTREEITEM parent, const std::wstring& text)
    {
        for (HTREEITEM node = TreeView_GetChild(Tree().m_hWnd, parent); node;
             node = TreeView_GetNextSibling(Tree().m_hWnd, node)) {
            if (Tree().GetNodeText(node) == text) return node;
        }
        return nullptr;
    }
    std::vector<std::wstring> ChildTexts(HTREEITEM parent)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM node = TreeView_GetChild(Tree().m_hWnd, parent); node;
             node = TreeView_GetNextSibling(Tree().m_hWnd, node)) {
            texts.push_back(Tree().GetNodeText(node));
        }
        return texts;
    }
    int ListedHosts()
    {
        return static_cast<int>(SendMessageW(frame->GetView(0)->m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    }
};

}  // namespace

TEST(TreeCommandRules, EachCommandIsOfferedOnItsNodeKindsOnly)
{
    const std::map<UINT, std::vector<DWORD>> offered = {
        {ID_FOLDER_NEW, {TreeNodeFoldersRoot, TreeNodeFolder}},
        {ID_FOLDER_PROPERTIES, {TreeNodeFolder}},
        {ID_FOLDER_DELETE, {TreeNodeFolder}},
        {ID_FOLDER_MOVE, {TreeNodeFolder}},
        {ID_NETWORK_NEW, {TreeNodeNetworksRoot}},
        {ID_NETWORK_PROPERTIES, {TreeNodeNetwork}},
        {ID_NETWORK_DELETE, {TreeNodeNetwork}},
        {ID_GROUP_PROPERTIES, {TreeNodeGroup}},
    };
    for (const auto& [id, kinds] : offered) {
        EXPECT_TRUE(HasTreeNodeRule(id)) << id;
        // Kind 0: no caret node.
        for (DWORD kind = 0; kind <= TreeNodeLogEntry; ++kind) {
            const bool expected = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
            EXPECT_EQ(expected, IsTreeNodeCommandEnabled(id, kind)) << "command " << id << " on kind " << kind;
        }
    }
    // The file commands and the drop have no node rule.
    for (UINT id : {ID_SETTINGS_EXPORT, ID_SETTINGS_IMPORT, ID_BACKUP_EXPORT, ID_BACKUP_IMPORT, ID_DROP_FOLDER,
                    ID_TREE_REFRESH}) {
        EXPECT_FALSE(HasTreeNodeRule(id)) << id;
        EXPECT_TRUE(IsTreeNodeCommandEnabled(id, 0)) << id;
    }
}

TEST(FileDialogSeam, TheFilterBecomesPairsOfTextAndPattern)
{
    const auto pairs = ParseFileFilter(L"Gavelin データファイル (*.gvdata)|*.gvdata|すべてのファイル (*.*)|*.*||");
    ASSERT_EQ(2u, pairs.size());
    EXPECT_EQ(L"Gavelin データファイル (*.gvdata)", pairs[0].first);
    EXPECT_EQ(L"*.gvdata", pairs[0].second);
    EXPECT_EQ(L"すべてのファイル (*.*)", pairs[1].first);
    EXPECT_EQ(L"*.*", pairs[1].second);
    EXPECT_TRUE(ParseFileFilter(L"").empty());
    EXPECT_EQ(1u, ParseFileFilter(L"a|*.a|b").size());
}

namespace {

std::wstring MenuText(HMENU menu, int position)
{
    wchar_t text[256] = {};
    GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
    return text;
}

}  // namespace

// The host menu has one submenu per power action: the selected hosts, the groups A to Z and all groups; the file menu
// carries the settings, data, import, external program and timer commands before Exit.
TEST(MainMenu, EveryIdOfTheSixPowerRangesIsInItsActionsSubmenu)
{
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));
    ASSERT_TRUE(menu);
    ASSERT_EQ(L"ファイル(&F)", MenuText(menu.Get(), 0));
    ASSERT_EQ(L"ホスト(&H)", MenuText(menu.Get(), 1));
    ASSERT_EQ(L"表示(&V)", MenuText(menu.Get(), 2));
    HMENU host = GetSubMenu(menu.Get(), 1);
    const struct {
        const wchar_t* text;
        UINT base;
    } actions[] = {
        {L"電源オン(&O)", ID_POWER_ON_SELECTED}, {L"電源オフ(&F)", ID_POWER_OFF_SELECTED},
        {L"再起動(&R)", ID_REBOOT_SELECTED},     {L"ログオフ(&L)", ID_LOGOFF_SELECTED},
        {L"スリープ(&S)", ID_SUSPEND_SELECTED},  {L"休止状態(&H)", ID_HIBERNATE_SELECTED},
    };
    // Every power id sits in the menu exactly once, in its own action's submenu.
    std::map<UINT, int> seen;
    int found = 0;
    for (int position = 0; position < GetMenuItemCount(host); ++position) {
        HMENU sub = GetSubMenu(host, position);
        if (!sub) continue;
        const std::wstring text = MenuText(host, position);
        const auto* action = std::find_if(std::begin(actions), std::end(actions),
                                          [&](const auto& a) { return text == a.text; });
        ASSERT_NE(std::end(actions), action) << "a submenu of no action: " << ToUtf8(text);
        ++found;
        std::vector<UINT> ids;
        std::vector<std::wstring> texts;
        for (int item = 0; item < GetMenuItemCount(sub); ++item) {
            const UINT id = GetMenuItemID(sub, item);
            if (id == 0) continue;  // separator
            ids.push_back(id);
            texts.push_back(MenuText(sub, item));
            ++seen[id];
        }
        std::vector<UINT> expectedIds;
        std::vector<std::wstring> expectedTexts = {L"選択したホスト(&S)"};
        for (UINT n = 0; n <= 27; ++n) expectedIds.push_back(action->base + n);
        for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
            expectedTexts.push_back(std::wstring(1, letter) + L"グループ(&" + letter + L")");
        }
        expectedTexts.push_back(L"すべてのグループ(&A)");
        EXPECT_EQ(expectedIds, ids) << ToUtf8(text);
        EXPECT_EQ(expectedTexts, texts) << ToUtf8(text);
    }
    EXPECT_EQ(6, found);
    for (const auto& a : actions) {
        for (UINT n = 0; n <= 27; ++n) EXPECT_EQ(1, seen[a.base + n]) << a.base + n;
    }

    HMENU file = GetSubMenu(menu.Get(), 0);
    std::vector<UINT> fileIds;
    for (int item = 0; item < GetMenuItemCount(file); ++item) {
        if (UINT id = GetMenuItemID(file, item); id != 0) fileIds.push_back(id);
    }
    const std::vector<UINT> expectedFile = {ID_SETTINGS,      ID_SETTINGS_EXPORT,        ID_SETTINGS_IMPORT,
                                            ID_BACKUP_EXPORT, ID_BACKUP_IMPORT,          ID_IMPORT_HOSTS,
                                            ID_EXTERNAL_PROGRAMS, ID_SHUTDOWN_TIMER_SETTING, ID_SHUTDOWN_TIMER_STOP,
                                            ID_APP_EXIT};
    EXPECT_EQ(expectedFile, fileIds);
    // The host list's row menu keeps the six selected-hosts commands as plain items.
    ScopedMenu rows(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_HOST_CONTEXT_MENU)));
    ASSERT_TRUE(rows);
    HMENU row = GetSubMenu(rows.Get(), 0);
    std::vector<UINT> rowPowerIds;
    for (int item = 0; item < GetMenuItemCount(row); ++item) {
        const UINT id = GetMenuItemID(row, item);
        if (id >= ID_POWER_ON_SELECTED && id <= ID_HIBERNATE_SELECTED + 27) rowPowerIds.push_back(id);
    }
    EXPECT_EQ((std::vector<UINT>{ID_POWER_ON_SELECTED, ID_POWER_OFF_SELECTED, ID_REBOOT_SELECTED, ID_LOGOFF_SELECTED,
                                 ID_SUSPEND_SELECTED, ID_HIBERNATE_SELECTED}),
              rowPowerIds);
    // The toolbar's drop-down still finds the list styles at their place.
    HMENU view = GetSubMenu(menu.Get(), 2);
    EXPECT_EQ(L"リストの表示方法(&V)", MenuText(view, 4));
}

namespace {

// The ids a user can reach in the window: the items of every menu it shows (its menu bar, the tray icon's, the tree's,
// the host rows', the log rows' and the progress dialog's result rows'), the toolbar's buttons and the keyboard table.
std::set<UINT> ReachableCommands(HWND frame)
{
    std::set<UINT> ids;
    std::function<void(HMENU)> walk = [&](HMENU menu) {
        for (int item = 0; item < GetMenuItemCount(menu); ++item) {
            if (HMENU sub = GetSubMenu(menu, item)) {
                walk(sub);
                continue;
            }
            const UINT id = GetMenuItemID(menu, item);
            if (id != 0 && id != static_cast<UINT>(-1)) ids.insert(id);
        }
    };
    walk(GetMenu(frame));
    for (UINT menuId : {IDR_TRAY_MENU, IDR_TREE_MENU, IDR_HOST_CONTEXT_MENU, IDR_LOG_CONTEXT_MENU,
                        IDR_ACTION_RESULT_MENU}) {
        ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(menuId)));
        EXPECT_TRUE(menu) << menuId;
        if (menu) walk(menu.Get());
    }
    HWND toolbar = GuiDriver::FindControl(frame, IDW_TOOLBAR);
    EXPECT_NE(nullptr, toolbar);
    for (int index = 0, count = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0)); index < count; ++index) {
        TBBUTTON button = {};
        if (SendMessageW(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)) &&
            !(button.fsStyle & BTNS_SEP)) {
            ids.insert(static_cast<UINT>(button.idCommand));
        }
    }
    HACCEL keys = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    std::vector<ACCEL> table(static_cast<size_t>(CopyAcceleratorTableW(keys, nullptr, 0)));
    CopyAcceleratorTableW(keys, table.data(), static_cast<int>(table.size()));
    for (const ACCEL& key : table) ids.insert(key.cmd);
    return ids;
}

// In the folder choice dialog: chooses the node of that text in its tree, as a click would, then OK.
std::function<void(HWND)> ChooseFolder(const std::wstring& text)
{
    return [text](HWND dialog) {
        HWND choice = GetDlgItem(dialog, IDW_FOLDER_TREE);
        std::vector<HTREEITEM> pending = {TreeView_GetRoot(choice)};
        while (!pending.empty()) {
            HTREEITEM node = pending.back();
            pending.pop_back();
            if (!node) continue;
            wchar_t buffer[256] = {};
            TVITEMW item = {};
            item.mask = TVIF_TEXT;
            item.hItem = node;
            item.pszText = buffer;
            item.cchTextMax = 256;
            TreeView_GetItem(choice, &item);
            if (text == buffer) {
                TreeView_SelectItem(choice, node);
                break;
            }
            pending.push_back(TreeView_GetNextSibling(choice, node));
            pending.push_back(TreeView_GetChild(choice, node));
        }
        Click(dialog, IDOK);
    };
}

void SelectOnlyRows(HWND list, const std::vector<int>& rows)
{
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The host menu's state of the command's item, as the menu opens.
UINT OpenedMenuState(HWND frame, HMENU menu, UINT id)
{
    SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(1, FALSE));
    return GetMenuState(menu, id, MF_BYCOMMAND);
}

}  // namespace

// A command that a rule may disable is one the user should meet enabled somewhere: every line with an enable rule in
// the command tables of the window and its views is a menu item, a toolbar button or a key. Beside them, the commands
// ruled outside the tables (the progress dialog grays its own menu's items, the frame rules the folder bar).
TEST(MainMenu, EveryCommandWithAnEnableRuleIsOfferedByAMenuTheToolbarOrAKey)
{
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    const std::set<UINT> reachable = ReachableCommands(frame.m_hWnd);
    std::set<UINT> ruled;
    std::vector<CCmdTarget*> targets = {&frame};
    for (int index = 0; CView* view = frame.GetView(index); ++index) targets.push_back(view);
    EXPECT_EQ(5u, targets.size());
    for (CCmdTarget* target : targets) {
        for (const auto& [first, last] : target->GetRuledCommands()) {
            for (UINT id = first; id <= last; ++id) ruled.insert(id);
        }
    }
    for (UINT id : {ID_ACTION_COPY, ID_ACTION_SELECT_ALL, ID_VIEW_FOLDERBAR}) ruled.insert(id);
    // Among them the host list's duplicate and move to folder, which a user met only in the row menu or not at all.
    EXPECT_EQ(1u, ruled.count(ID_HOST_DUPLICATE));
    EXPECT_EQ(1u, ruled.count(ID_HOST_MOVE_TO_FOLDER));
    // Small icons: a list type that no menu offers (the toolbar's button switches between icons and details); its
    // line only marks the type when a list shows it.
    ruled.erase(ID_VIEW_SMALLICON);
    for (UINT id : ruled) EXPECT_EQ(1u, reachable.count(id)) << "command " << id << " is offered nowhere";
}

// The menu bar's host menu offers duplicate (one row, on all hosts or a folder) and move to folder (any rows), each by
// its rule as the menu opens; chosen there, each does its work.
TEST(MainMenu, TheHostMenuOffersDuplicateAndMoveToFolderByTheirRules)
{
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    HMENU host = GetSubMenu(GetMenu(frame.m_hWnd), 1);
    ASSERT_NE(nullptr, host);
    std::vector<UINT> ids;
    std::vector<std::wstring> texts;
    for (int item = 0; item < 5; ++item) {
        ids.push_back(GetMenuItemID(host, item));
        texts.push_back(MenuText(host, item));
    }
    EXPECT_EQ((std::vector<UINT>{ID_HOST_NEW, ID_HOST_DELETE, ID_HOST_DUPLICATE, ID_HOST_MOVE_TO_FOLDER, 0}), ids);
    EXPECT_EQ(L"ホストの複製を作成(&U)...", texts[2]);
    EXPECT_EQ(L"ホストをフォルダへ移動(&V)...", texts[3]);

    // The first host in the network, so that a network node lists one row.
    {
        CGavelinRegistryDB store = OpenStore();
        std::vector<CHost> first;
        ASSERT_EQ(S_OK, store.GetHostsByIds({fixture.hosts[0]}, first));
        first[0].IPAddress = 0x0A000005;
        first[0].SubnetMask = 0xFF000000;
        ASSERT_EQ(S_OK, store.UpdateHosts(first));
    }
    CGavelinTreeCtrl& tree = fixture.Tree();
    HWND list = frame.GetView(0)->m_hWnd;
    const struct {
        const char* what;
        HTREEITEM node;
        int listed;
        std::vector<int> rows;
        bool duplicate;
        bool move;
    } cases[] = {
        {"all hosts, no row", tree.FindTopNode(TreeNodeAllHosts), 2, {}, false, false},
        {"all hosts, one row", tree.FindTopNode(TreeNodeAllHosts), 2, {0}, true, true},
        {"all hosts, two rows", tree.FindTopNode(TreeNodeAllHosts), 2, {0, 1}, false, true},
        {"folder, one row", tree.FindFolderNode(fixture.head), 2, {1}, true, true},
        {"network, one row", TreeView_GetChild(tree.m_hWnd, tree.FindTopNode(TreeNodeNetworksRoot)), 1, {0}, false,
         true},
    };
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, c.node) << c.what;
        fixture.Select(c.node);
        ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(list) == c.listed; })) << c.what;
        SelectOnlyRows(list, c.rows);
        EXPECT_EQ(c.duplicate, !(OpenedMenuState(frame.m_hWnd, host, ID_HOST_DUPLICATE) & MF_GRAYED)) << c.what;
        EXPECT_EQ(c.move, !(OpenedMenuState(frame.m_hWnd, host, ID_HOST_MOVE_TO_FOLDER) & MF_GRAYED)) << c.what;
        // The menu's other commands on the selected hosts follow the same selection.
        for (UINT id : {ID_HOST_DELETE, ID_SEND_MESSAGE, ID_RUN_PROGRAM, ID_HOST_REFRESH_INFO, ID_HOST_UPDATE_ASSET,
                        ID_HOST_PROPERTIES}) {
            EXPECT_EQ(!c.rows.empty(), !(OpenedMenuState(frame.m_hWnd, host, id) & MF_GRAYED)) << c.what << ", " << id;
        }
    }

    // Chosen from the menu on the folder "本社": the row's host moves to "営業"; the other is duplicated under a new
    // name into "本社".
    DialogScript script;
    fixture.SelectFolder(fixture.head);
    ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(list) == 2; }));
    const std::wstring moved = GetListViewItemText(list, 0, 0);
    SelectOnlyRows(list, {0});
    script.Expect(IDD_FOLDER_SELECT, ChooseFolder(L"営業"));
    ASSERT_EQ(0u, OpenedMenuState(frame.m_hWnd, host, ID_HOST_MOVE_TO_FOLDER) & MF_GRAYED);
    SendMessageW(frame.m_hWnd, WM_COMMAND, MAKEWPARAM(GetMenuItemID(host, 3), 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(list) == 1; }));
    std::vector<CHost> inSales;
    ASSERT_EQ(S_OK, OpenStore().GetHostsInFolder(fixture.sales, inSales));
    ASSERT_EQ(1u, inSales.size());
    EXPECT_EQ(moved, inSales[0].DisplayName);

    SelectOnlyRows(list, {0});
    script.Expect(IDD_HOST_GENERAL, [](HWND page) {
        SetDlgItemTextW(page, IDC_DISPLAY_NAME, L"pc-copy");
        SetDlgItemTextW(page, IDC_HOST_NAME, L"pc-copy");
        PostMessageW(GetParent(page), PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    ASSERT_EQ(0u, OpenedMenuState(frame.m_hWnd, host, ID_HOST_DUPLICATE) & MF_GRAYED);
    SendMessageW(frame.m_hWnd, WM_COMMAND, MAKEWPARAM(GetMenuItemID(host, 2), 0), 0);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_TRUE(script.unexpected.empty());
    EXPECT_TRUE(script.errors.empty());
    std::vector<CHost> inHead;
    ASSERT_EQ(S_OK, OpenStore().GetHostsInFolder(fixture.head, inHead));
    ASSERT_EQ(2u, inHead.size());
    std::set<std::wstring> names = {inHead[0].DisplayName, inHead[1].DisplayName};
    EXPECT_EQ(1u, names.count(L"pc-copy"));
}

// Through the real window's command route, as a menu opening asks: the node commands follow the caret node, the file
// commands are always offered.
TEST(FrameCommands, TheMenusOfferEachNodeCommandOnItsNodesOnly)
{
    CommandsFixture fixture;
    CGavelinTreeCtrl& tree = fixture.Tree();
    const struct {
        const char* what;
        HTREEITEM node;
        DWORD kind;
    } nodes[] = {
        {"root", tree.FindTopNode(TreeNodeRoot), TreeNodeRoot},
        {"all hosts", tree.FindTopNode(TreeNodeAllHosts), TreeNodeAllHosts},
        {"folders root", tree.FindTopNode(TreeNodeFoldersRoot), TreeNodeFoldersRoot},
        {"folder", tree.FindFolderNode(fixture.sales), TreeNodeFolder},
        {"networks root", tree.FindTopNode(TreeNodeNetworksRoot), TreeNodeNetworksRoot},
        {"network", TreeView_GetChild(tree.m_hWnd, tree.FindTopNode(TreeNodeNetworksRoot)), TreeNodeNetwork},
        {"groups root", tree.FindTopNode(TreeNodeGroupsRoot), TreeNodeGroupsRoot},
        {"group", TreeView_GetChild(tree.m_hWnd, tree.FindTopNode(TreeNodeGroupsRoot)), TreeNodeGroup},
        {"log entry", tree.FindLogFolderNode(kLogFolderId), TreeNodeLogEntry},
    };
    const UINT nodeCommands[] = {ID_FOLDER_NEW,     ID_FOLDER_PROPERTIES,  ID_FOLDER_DELETE,  ID_FOLDER_MOVE, ID_NETWORK_NEW,
                                 ID_NETWORK_PROPERTIES, ID_NETWORK_DELETE, ID_GROUP_PROPERTIES};
    for (const auto& n : nodes) {
        ASSERT_NE(nullptr, n.node) << n.what;
        fixture.Select(n.node);
        for (UINT id : nodeCommands) {
            EXPECT_EQ(IsTreeNodeCommandEnabled(id, n.kind), fixture.Enabled(id)) << n.what << " " << id;
        }
        for (UINT id : {ID_SETTINGS_EXPORT, ID_SETTINGS_IMPORT, ID_BACKUP_EXPORT, ID_BACKUP_IMPORT}) {
            EXPECT_TRUE(fixture.Enabled(id)) << n.what << " " << id;
        }
    }
}

TEST(FrameCommands, FoldersAreCreatedRenamedAndDeletedWithTheirHosts)
{
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    CGavelinTreeCtrl& tree = fixture.Tree();
    HTREEITEM foldersRoot = tree.FindTopNode(TreeNodeFoldersRoot);

    // A new folder on the folders root is a top-level folder; Cancel creates nothing.
    {
        DialogScript script;
        script.Expect(IDD_FOLDER_EDIT, [](HWND dialog) { Click(dialog, IDCANCEL); });
        fixture.Select(foldersRoot);
        frame.OnCommand(ID_FOLDER_NEW);
        script.Expect(IDD_FOLDER_EDIT, [](HWND dialog) {
            TypeInto(dialog, IDC_FOLDER_NAME, L"支店");
            Click(dialog, IDOK);
        });
        frame.OnCommand(ID_FOLDER_NEW);
        EXPECT_TRUE(script.steps.empty());
        EXPECT_TRUE(script.unexpected.empty());
        EXPECT_TRUE(script.errors.empty());
    }
    std::vector<CFolder> top;
    ASSERT_EQ(S_OK, OpenStore().GetFolders(GUID_NULL, top));
    ASSERT_EQ(2u, top.size());
    const CFolder branch = top[0].FolderName == L"支店" ? top[0] : top[1];
    EXPECT_EQ(L"支店", branch.FolderName);
    EXPECT_EQ((std::vector<std::wstring>{L"本社", L"支店"}), fixture.ChildTexts(foldersRoot));
    HTREEITEM branchNode = tree.FindFolderNode(branch.FolderId);
    ASSERT_NE(nullptr, branchNode);

    // Renamed: the store and the node's text.
    {
        DialogScript script;
        script.Expect(IDD_FOLDER_EDIT, [](HWND dialog) {
            EXPECT_EQ(L"支店", ItemText(dialog, IDC_FOLDER_NAME));
            Clear(dialog, IDC_FOLDER_NAME);
            TypeInto(dialog, IDC_FOLDER_NAME, L"大阪支店");
            Click(dialog, IDOK);
        });
        fixture.Select(branchNode);
        frame.OnCommand(ID_FOLDER_PROPERTIES);
        EXPECT_TRUE(script.steps.empty());
    }
    CFolder renamed;
    ASSERT_EQ(S_OK, OpenStore().GetFolder(branch.FolderId, renamed));
    EXPECT_EQ(L"大阪支店", renamed.FolderName);
    EXPECT_EQ(L"大阪支店", tree.GetNodeText(branchNode));

    // Deleting asks first: No keeps everything; Yes deletes the folder, its sub-folder and its hosts.
    fixture.SelectFolder(fixture.head);
    {
        MessageBoxRecorder no(IDNO);
        frame.OnCommand(ID_FOLDER_DELETE);
        ASSERT_EQ(1u, no.boxes.size());
        EXPECT_EQ(L"選択したフォルダを削除してもよろしいですか？\n(サブフォルダおよびフォルダに含まれるホストも削除されます。)",
                  no.boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), no.boxes[0].type);
    }
    EXPECT_NE(nullptr, tree.FindFolderNode(fixture.head));
    {
        MessageBoxRecorder yes(IDYES);
        frame.OnCommand(ID_FOLDER_DELETE);
    }
    EXPECT_EQ(nullptr, tree.FindFolderNode(fixture.head));
    EXPECT_EQ(nullptr, tree.FindFolderNode(fixture.sales));
    CGavelinRegistryDB store = OpenStore();
    CFolder gone;
    EXPECT_TRUE(FAILED(store.GetFolder(fixture.sales, gone)));
    std::vector<CHost> left;
    ASSERT_EQ(S_OK, store.GetHosts(left));
    EXPECT_TRUE(left.empty());
}

TEST(FrameCommands, NetworksAreCreatedChangedAndDeletedAndGroupsTakeAComment)
{
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    CGavelinTreeCtrl& tree = fixture.Tree();
    HTREEITEM networksRoot = tree.FindTopNode(TreeNodeNetworksRoot);
    DialogScript script;

    fixture.Select(networksRoot);
    script.Expect(IDD_NETWORK_EDIT, [](HWND dialog) {
        TypeIpAddress(dialog, IDC_NETWORK_ADDRESS, 0xC0A80A00);
        TypeIpAddress(dialog, IDC_SUBNET_MASK, 0xFFFFFF00);
        Click(dialog, IDOK);
    });
    frame.OnCommand(ID_NETWORK_NEW);
    HTREEITEM created = fixture.FindChild(networksRoot, L"192.168.10.0/24");
    ASSERT_NE(nullptr, created);
    std::vector<CNetwork> networks;
    ASSERT_EQ(S_OK, OpenStore().GetNetworks(networks));
    ASSERT_EQ(2u, networks.size());

    fixture.Select(created);
    script.Expect(IDD_NETWORK_EDIT, [](HWND dialog) {
        TypeInto(dialog, IDC_COMMENT, L"本社LAN");
        Click(dialog, IDOK);
    });
    frame.OnCommand(ID_NETWORK_PROPERTIES);
    EXPECT_EQ(L"192.168.10.0/24 (本社LAN)", tree.GetNodeText(created));

    {
        MessageBoxRecorder yes(IDYES);
        frame.OnCommand(ID_NETWORK_DELETE);
        ASSERT_EQ(1u, yes.boxes.size());
        EXPECT_EQ(L"ネットワークを削除してもよろしいですか？", yes.boxes[0].text);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"10.0.0.0/8"}), fixture.ChildTexts(networksRoot));
    networks.clear();
    ASSERT_EQ(S_OK, OpenStore().GetNetworks(networks));
    EXPECT_EQ(1u, networks.size());

    HTREEITEM groupA = TreeView_GetChild(tree.m_hWnd, tree.FindTopNode(TreeNodeGroupsRoot));
    fixture.Select(groupA);
    script.Expect(IDD_GROUP_EDIT, [](HWND dialog) {
        TypeInto(dialog, IDC_COMMENT, L"本社");
        Click(dialog, IDOK);
    });
    frame.OnCommand(ID_GROUP_PROPERTIES);
    EXPECT_EQ(L"Aグループ (本社)", tree.GetNodeText(groupA));
    std::vector<CGroup> groups;
    ASSERT_EQ(S_OK, OpenStore().GetGroups(groups));
    EXPECT_EQ(L"本社", groups[0].Comment);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_TRUE(script.unexpected.empty());
    EXPECT_TRUE(script.errors.empty());
}

// A name the store refuses (one its siblings already have) loses nothing: the dialog closes, the error box comes over
// the main window, and the dialog opens again on what was typed, until the store takes it or the user cancels.
TEST(FrameCommands, ARefusedFolderOrNetworkNameOpensTheDialogAgainOnWhatWasTyped)
{
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    CGavelinTreeCtrl& tree = fixture.Tree();
    HTREEITEM foldersRoot = tree.FindTopNode(TreeNodeFoldersRoot);
    HTREEITEM networksRoot = tree.FindTopNode(TreeNodeNetworksRoot);
    const auto typeName = [](const wchar_t* name) {
        return [name](HWND dialog) {
            Clear(dialog, IDC_FOLDER_NAME);
            TypeInto(dialog, IDC_FOLDER_NAME, name);
            Click(dialog, IDOK);
        };
    };
    const std::vector<UINT> refusedOnce = {IDD_FOLDER_EDIT, IDD_ERROR_MESSAGE, IDD_FOLDER_EDIT};

    // New folder: "本社" is taken at the top; the dialog comes back with it, and a new name is created.
    {
        DialogScript script;
        std::wstring shownAgain;
        script.Expect(IDD_FOLDER_EDIT, typeName(L"本社"));
        script.Expect(IDD_FOLDER_EDIT, [&](HWND dialog) {
            shownAgain = ItemText(dialog, IDC_FOLDER_NAME);
            typeName(L"支店")(dialog);
        });
        fixture.Select(foldersRoot);
        frame.OnCommand(ID_FOLDER_NEW);
        EXPECT_EQ(refusedOnce, script.opened);
        EXPECT_EQ(std::vector<std::wstring>{L"フォルダの作成に失敗しました。"}, script.errors);
        EXPECT_EQ(std::vector<HWND>{frame.m_hWnd}, script.errorOwners);
        EXPECT_EQ(L"本社", shownAgain);
        EXPECT_TRUE(script.steps.empty());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"本社", L"支店"}), fixture.ChildTexts(foldersRoot));

    // Rename: "支店" to "本社" is refused; the dialog comes back with the typed name, and Cancel keeps the folder's.
    HTREEITEM branch = fixture.FindChild(foldersRoot, L"支店");
    ASSERT_NE(nullptr, branch);
    {
        DialogScript script;
        std::wstring shownAgain;
        script.Expect(IDD_FOLDER_EDIT, typeName(L"本社"));
        script.Expect(IDD_FOLDER_EDIT, [&](HWND dialog) {
            shownAgain = ItemText(dialog, IDC_FOLDER_NAME);
            Click(dialog, IDCANCEL);
        });
        fixture.Select(branch);
        frame.OnCommand(ID_FOLDER_PROPERTIES);
        EXPECT_EQ(refusedOnce, script.opened);
        EXPECT_EQ(std::vector<std::wstring>{L"フォルダ情報の更新に失敗しました。"}, script.errors);
        EXPECT_EQ(L"本社", shownAgain);
    }
    EXPECT_EQ(L"支店", tree.GetNodeText(branch));
    std::vector<CFolder> top;
    ASSERT_EQ(S_OK, OpenStore().GetFolders(GUID_NULL, top));
    EXPECT_EQ(1, std::count_if(top.begin(), top.end(), [](const CFolder& f) { return f.FolderName == L"支店"; }));

    // New network: 10.1.2.3/8 is the network 10.0.0.0/8, already there. The dialog comes back with the address, mask
    // and comment; a /16 mask makes it a new network.
    const std::vector<UINT> networkRefusedOnce = {IDD_NETWORK_EDIT, IDD_ERROR_MESSAGE, IDD_NETWORK_EDIT};
    {
        DialogScript script;
        DWORD address = 0, mask = 0;
        std::wstring comment;
        script.Expect(IDD_NETWORK_EDIT, [](HWND dialog) {
            TypeIpAddress(dialog, IDC_NETWORK_ADDRESS, 0x0A010203);
            TypeIpAddress(dialog, IDC_SUBNET_MASK, 0xFF000000);
            TypeInto(dialog, IDC_COMMENT, L"支店LAN");
            Click(dialog, IDOK);
        });
        script.Expect(IDD_NETWORK_EDIT, [&](HWND dialog) {
            address = IpAddress(dialog, IDC_NETWORK_ADDRESS);
            mask = IpAddress(dialog, IDC_SUBNET_MASK);
            comment = ItemText(dialog, IDC_COMMENT);
            TypeIpAddress(dialog, IDC_SUBNET_MASK, 0xFFFF0000);
            Click(dialog, IDOK);
        });
        fixture.Select(networksRoot);
        frame.OnCommand(ID_NETWORK_NEW);
        EXPECT_EQ(networkRefusedOnce, script.opened);
        EXPECT_EQ(std::vector<std::wstring>{L"ネットワーク作成に失敗しました。"}, script.errors);
        EXPECT_EQ(std::vector<HWND>{frame.m_hWnd}, script.errorOwners);
        EXPECT_EQ(0x0A000000u, address);  // as the dialog stores it: the address AND the mask
        EXPECT_EQ(0xFF000000u, mask);
        EXPECT_EQ(L"支店LAN", comment);
    }
    HTREEITEM created = fixture.FindChild(networksRoot, L"10.0.0.0/16 (支店LAN)");
    ASSERT_NE(nullptr, created);

    // A change the store refuses (two networks may share a name after a change, but another program may delete the
    // network while the dialog is open): back with the typed mask and comment.
    std::vector<CNetwork> networks;
    ASSERT_EQ(S_OK, OpenStore().GetNetworks(networks));
    ASSERT_EQ(2u, networks.size());
    const CNetwork added = networks[0].NetworkName == L"10.0.0.0/16" ? networks[0] : networks[1];
    EXPECT_EQ(L"支店LAN", added.Comment);
    {
        DialogScript script;
        DWORD mask = 0;
        std::wstring comment;
        script.Expect(IDD_NETWORK_EDIT, [&added](HWND dialog) {
            EXPECT_EQ(S_OK, OpenStore().DeleteNetwork(added.NetworkId));
            TypeIpAddress(dialog, IDC_SUBNET_MASK, 0xFF000000);
            Clear(dialog, IDC_COMMENT);
            TypeInto(dialog, IDC_COMMENT, L"統合");
            Click(dialog, IDOK);
        });
        script.Expect(IDD_NETWORK_EDIT, [&](HWND dialog) {
            mask = IpAddress(dialog, IDC_SUBNET_MASK);
            comment = ItemText(dialog, IDC_COMMENT);
            Click(dialog, IDCANCEL);
        });
        fixture.Select(created);
        frame.OnCommand(ID_NETWORK_PROPERTIES);
        EXPECT_EQ(networkRefusedOnce, script.opened);
        EXPECT_EQ(std::vector<std::wstring>{L"ネットワーク情報の更新に失敗しました。"}, script.errors);
        EXPECT_EQ(0xFF000000u, mask);
        EXPECT_EQ(L"統合", comment);
    }
    networks.clear();
    ASSERT_EQ(S_OK, OpenStore().GetNetworks(networks));
    EXPECT_EQ(1u, networks.size());
}

// The tree's drop target with a real data object of the folder format: the dragged folder is the caret node, the
// target the node under the point.
TEST(FrameCommands, AFolderDroppedOnAnotherMovesThereAndOntoItsOwnChildIsRefused)
{
    CommandsFixture fixture;
    // The drop target sends its command to the application's main window.
    CGuiApp app;
    app.m_mainWindow = fixture.frame->m_hWnd;
    CGavelinTreeCtrl& tree = fixture.Tree();
    auto dropOn = [&](HTREEITEM target) {
        TreeView_EnsureVisible(tree.m_hWnd, target);
        RECT label = {};
        TreeView_GetItemRect(tree.m_hWnd, target, &label, TRUE);
        POINT point = {label.left + 2, (label.top + label.bottom) / 2};
        ClientToScreen(tree.m_hWnd, &point);
        CSingleFormatDataObject* data = CSingleFormatDataObject::Create(FolderClipboardFormat(), std::vector<BYTE>(4));
        DWORD effect = DROPEFFECT_MOVE;
        IDropTarget& dropTarget = tree.m_dropTarget;
        dropTarget.DragEnter(data, MK_LBUTTON, {point.x, point.y}, &effect);
        const DWORD offered = effect;
        if (offered != DROPEFFECT_NONE) dropTarget.Drop(data, 0, {point.x, point.y}, &effect);
        else dropTarget.DragLeave();
        data->Release();
        return offered;
    };

    // "本社" onto its own sub-folder: the store refuses, the tree stays.
    DialogScript script;
    fixture.SelectFolder(fixture.head);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), dropOn(tree.FindFolderNode(fixture.sales)));
    ASSERT_EQ(1u, script.errors.size());
    EXPECT_EQ(L"フォルダの移動に失敗しました。", script.errors[0]);

    // "営業" onto the folders root: now a top-level folder, selected after the rebuild.
    fixture.SelectFolder(fixture.sales);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), dropOn(tree.FindTopNode(TreeNodeFoldersRoot)));
    EXPECT_EQ(1u, script.errors.size());
    CFolder moved;
    ASSERT_EQ(S_OK, OpenStore().GetFolder(fixture.sales, moved));
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, moved.ParentFolderId));
    // In the store's order, by name.
    EXPECT_EQ((std::vector<std::wstring>{L"営業", L"本社"}), fixture.ChildTexts(tree.FindTopNode(TreeNodeFoldersRoot)));
    const CGavelinTreeItem* selected = tree.GetItemRecord(tree.GetSelectedNode());
    ASSERT_NE(nullptr, selected);
    EXPECT_TRUE(IsEqualGUID(fixture.sales, selected->Id));
    EXPECT_EQ(nullptr, tree.GetDropHighlightNode());
}

TEST(FrameCommands, ADataFileRestoresTheStoreWithItsIdsAndTheWindowShowsIt)
{
    ScratchFolder folder;
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    const std::wstring path = folder.Path(L"backup.gvdata");
    const std::wstring before = StoreSnapshot();
    DialogScript script;
    {
        PathChooser chooser(path);
        frame.OnCommand(ID_BACKUP_EXPORT);
        ASSERT_EQ(1u, chooser.requests.size());
        EXPECT_EQ(FileDialogKind::Save, chooser.requests[0].Kind);
        EXPECT_EQ(L"gvdata", chooser.requests[0].DefaultExtension);
        EXPECT_EQ(L"Gavelin データファイル (*.gvdata)|*.gvdata|すべてのファイル (*.*)|*.*||", chooser.requests[0].Filter);
    }
    ASSERT_TRUE(FileExists(path));

    // The folder and its hosts go; the file brings them back with their ids, and the window shows them.
    fixture.SelectFolder(fixture.head);
    {
        MessageBoxRecorder yes(IDYES);
        frame.OnCommand(ID_FOLDER_DELETE);
    }
    ASSERT_EQ(nullptr, fixture.Tree().FindFolderNode(fixture.head));
    fixture.SelectTop(TreeNodeAllHosts);
    ::PumpPending();
    EXPECT_EQ(0, fixture.ListedHosts());
    {
        PathChooser chooser(path);
        frame.OnCommand(ID_BACKUP_IMPORT);
        EXPECT_EQ(FileDialogKind::Open, chooser.requests.at(0).Kind);
    }
    ::PumpPending();
    EXPECT_TRUE(script.errors.empty());
    EXPECT_NE(nullptr, fixture.Tree().FindFolderNode(fixture.head));
    EXPECT_NE(nullptr, fixture.Tree().FindFolderNode(fixture.sales));
    EXPECT_EQ(2, fixture.ListedHosts());
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, OpenStore().GetHostsByIds(fixture.hosts, hosts));
    EXPECT_EQ(2u, hosts.size());
    EXPECT_EQ(before, StoreSnapshot());

    // Cancelled dialogs do nothing.
    PathChooser cancel;
    frame.OnCommand(ID_BACKUP_EXPORT);
    frame.OnCommand(ID_BACKUP_IMPORT);
    EXPECT_EQ(2u, cancel.requests.size());
    EXPECT_TRUE(script.errors.empty());
}

TEST(FrameCommands, AFailedExportWritesNothing)
{
    ScratchFolder folder;
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    DialogScript script;

    // A folder that does not exist: the writer fails.
    {
        PathChooser chooser(folder.Path(L"missing\\backup.gvdata"));
        frame.OnCommand(ID_BACKUP_EXPORT);
    }
    ASSERT_EQ(1u, script.errors.size());
    EXPECT_EQ(L"データのエクスポートに失敗しました。", script.errors[0]);

    // A store that cannot be read whole (a host's placement key that names no placement): no file at all, not even
    // an empty one, where the old one stays.
    const std::wstring stray = std::wstring(kProductKey) + L"\\Settings\\Hosts\\" + GuidToString(fixture.hosts[0]) +
                               L"\\ExternalProgramOrders\\stray";
    SetRawText(stray, L"x", L"y");
    const std::wstring fresh = folder.Path(L"fresh.gvdata");
    const std::wstring old = folder.Path(L"old.gvdata");
    {
        std::ofstream(std::filesystem::path(old), std::ios::binary) << "old contents";
    }
    for (const std::wstring& path : {fresh, old}) {
        PathChooser chooser(path);
        frame.OnCommand(ID_BACKUP_EXPORT);
    }
    ASSERT_EQ(3u, script.errors.size());
    EXPECT_EQ(L"データのエクスポートに失敗しました。", script.errors[2]);
    EXPECT_FALSE(FileExists(fresh));
    EXPECT_EQ("old contents", ReadFileBytes(old));
    EXPECT_EQ(1u, FilesIn(folder.Path())) << "a temporary file was left";
}

TEST(FrameCommands, AnImportThatIsRefusedLeavesTheStoreByteForByteAndTheWindowRefreshed)
{
    ScratchFolder folder;
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    const std::wstring wrongRoot = folder.Path(L"wrong-root.gvdata");
    const std::wstring bomb = folder.Path(L"bomb.gvdata");
    {
        std::ofstream(std::filesystem::path(wrongRoot), std::ios::binary)
            << "<?xml version=\"1.0\"?>\n<Other version=\"3.00\"><Settings/></Other>\n";
        std::string big(100000, 'x');
        std::ofstream out(std::filesystem::path(bomb), std::ios::binary);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE Gavelin [ <!ENTITY a \"" << big << "\"> ]>\n"
            << "<Gavelin version=\"3.00\"><Settings><ExportKey/><Hosts><Host><HostName>";
        for (int i = 0; i < 10000; ++i) out << "&a;";
        out << "</HostName></Host></Hosts><Folders/><Groups/><Networks/><ExternalPrograms/><Assets/></Settings>"
               "</Gavelin>\n";
    }
    fixture.SelectFolder(fixture.head);
    ::PumpPending();
    ASSERT_EQ(2, fixture.ListedHosts());
    ASSERT_EQ(S_OK, OpenStore().DeleteHosts({fixture.hosts[1]}));
    const std::wstring before = StoreSnapshot();

    const struct {
        const char* what;
        std::wstring path;
    } cases[] = {
        {"a file of another root", wrongRoot},
        {"an entity expansion", bomb},
        {"a missing file", folder.Path(L"missing.gvdata")},
    };
    for (const auto& c : cases) {
        DialogScript script;
        const DWORD start = GetTickCount();
        {
            PathChooser chooser(c.path);
            frame.OnCommand(ID_BACKUP_IMPORT);
        }
        EXPECT_LT(GetTickCount() - start, 10000u) << c.what;
        ASSERT_EQ(1u, script.errors.size()) << c.what;
        EXPECT_EQ(L"データのインポートに失敗しました。", script.errors[0]) << c.what;
        EXPECT_EQ(before, StoreSnapshot()) << c.what;
        ::PumpPending();
        // The window was refreshed after the attempt: the host deleted behind its back is gone from the list, and
        // the folder stays chosen.
        EXPECT_EQ(1, fixture.ListedHosts()) << c.what;
        const CGavelinTreeItem* selected = fixture.Tree().GetItemRecord(fixture.Tree().GetSelectedNode());
        ASSERT_NE(nullptr, selected) << c.what;
        EXPECT_TRUE(IsEqualGUID(fixture.head, selected->Id)) << c.what;
    }
}

TEST(FrameCommands, SettingsGoToAFileAndComeBackAppliedAndABadFileChangesNothing)
{
    ScratchFolder folder;
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    const std::wstring path = folder.Path(L"settings.gvconfig");
    DialogScript script;
    fixture.settings.AutoRefresh = 0;
    fixture.settings.ActionThreads = 7;
    {
        PathChooser chooser(path);
        frame.OnCommand(ID_SETTINGS_EXPORT);
        EXPECT_EQ(L"gvconfig", chooser.requests.at(0).DefaultExtension);
        EXPECT_EQ(L"Gavelin 設定ファイル (*.gvconfig)|*.gvconfig|すべてのファイル (*.*)|*.*||",
                  chooser.requests.at(0).Filter);
    }
    ASSERT_TRUE(FileExists(path));

    // Changed meanwhile, then imported back: the file's values, saved to the registry by the settings' apply.
    fixture.settings.ActionThreads = 3;
    {
        PathChooser chooser(path);
        frame.OnCommand(ID_SETTINGS_IMPORT);
    }
    EXPECT_TRUE(script.errors.empty());
    EXPECT_EQ(7u, fixture.settings.ActionThreads);
    CAppConfig stored;
    ASSERT_EQ(S_OK, stored.LoadFromRegistry());
    EXPECT_EQ(7u, stored.ActionThreads);

    // A data file picked by mistake, a file with a document type, and an unwritable place.
    const std::wstring data = folder.Path(L"data.gvdata");
    ASSERT_EQ(S_OK, CGavelinDataXmlSerializer().SaveToFile(data.c_str(), CGavelinData()));
    const std::wstring typed = folder.Path(L"typed.gvconfig");
    {
        std::string bytes = ReadFileBytes(path);
        bytes.insert(bytes.find("<Gavelin"), "<!DOCTYPE Gavelin [ <!ENTITY x \"1\"> ]>\n");
        std::ofstream(std::filesystem::path(typed), std::ios::binary) << bytes;
    }
    fixture.settings.ActionThreads = 5;
    for (const std::wstring& bad : {data, typed}) {
        PathChooser chooser(bad);
        frame.OnCommand(ID_SETTINGS_IMPORT);
    }
    ASSERT_EQ(2u, script.errors.size());
    EXPECT_EQ(L"設定ファイルのインポートに失敗しました。", script.errors[0]);
    EXPECT_EQ(L"設定ファイルのインポートに失敗しました。", script.errors[1]);
    EXPECT_EQ(5u, fixture.settings.ActionThreads);
    {
        PathChooser chooser(folder.Path(L"missing\\settings.gvconfig"));
        frame.OnCommand(ID_SETTINGS_EXPORT);
    }
    ASSERT_EQ(3u, script.errors.size());
    EXPECT_EQ(L"設定のエクスポートに失敗しました。", script.errors[2]);
}

// The tree's context menu for each kind of node, through the window's command route: every item the node's rules
// offer there has a handler and is enabled, every other is grey.
TEST(FrameCommands, TheTreesContextMenuForEachNodeOffersWhatWorksThere)
{
    CommandsFixture fixture;
    CGavelinTreeCtrl& tree = fixture.Tree();
    ScopedMenu menu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TREE_MENU)));
    ASSERT_TRUE(menu);
    const HTREEITEM nodes[] = {
        tree.FindTopNode(TreeNodeRoot),
        tree.FindTopNode(TreeNodeAllHosts),
        tree.FindTopNode(TreeNodeFoldersRoot),
        tree.FindFolderNode(fixture.sales),
        tree.FindTopNode(TreeNodeNetworksRoot),
        TreeView_GetChild(tree.m_hWnd, tree.FindTopNode(TreeNodeNetworksRoot)),
        tree.FindTopNode(TreeNodeGroupsRoot),
        TreeView_GetChild(tree.m_hWnd, tree.FindTopNode(TreeNodeGroupsRoot)),
        tree.FindTopNode(TreeNodeLogRoot),
        tree.FindLogFolderNode(kLogFolderId),
    };
    for (HTREEITEM node : nodes) {
        const CGavelinTreeItem* record = tree.GetItemRecord(node);
        ASSERT_NE(nullptr, record);
        const DWORD kind = record->Kind;
        fixture.Select(node);
        HMENU popup = GetSubMenu(menu.Get(), TreeContextSubmenu(kind));
        ASSERT_NE(nullptr, popup) << kind;
        for (int item = 0; item < GetMenuItemCount(popup); ++item) {
            const UINT id = GetMenuItemID(popup, item);
            if (id == 0) continue;
            EXPECT_EQ(IsTreeNodeCommandEnabled(id, kind), fixture.Enabled(id)) << "kind " << kind << ", item " << id;
        }
    }
}

// The folder choice over the window's own store: a folder moves to the top, onto its own sub-folder it is refused, and
// a cancelled choice moves nothing.
TEST(FrameCommands, AFolderMovesWhereTheFolderChoiceSaysAndNotBelowItself)
{
    CommandsFixture fixture;
    CMainFrame& frame = *fixture.frame;
    CGavelinTreeCtrl& tree = fixture.Tree();
    DialogScript script;

    fixture.SelectFolder(fixture.sales);
    script.Expect(IDD_FOLDER_SELECT, [](HWND dialog) { Click(dialog, IDCANCEL); });
    frame.OnCommand(ID_FOLDER_MOVE);
    CFolder sales;
    ASSERT_EQ(S_OK, OpenStore().GetFolder(fixture.sales, sales));
    EXPECT_TRUE(IsEqualGUID(fixture.head, sales.ParentFolderId));

    fixture.SelectFolder(fixture.head);
    script.Expect(IDD_FOLDER_SELECT, ChooseFolder(L"営業"));
    frame.OnCommand(ID_FOLDER_MOVE);
    ASSERT_EQ(1u, script.errors.size());
    EXPECT_EQ(L"フォルダの移動に失敗しました。", script.errors[0]);

    fixture.SelectFolder(fixture.sales);
    script.Expect(IDD_FOLDER_SELECT, ChooseFolder(L"フォルダ"));
    frame.OnCommand(ID_FOLDER_MOVE);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_TRUE(script.unexpected.empty());
    EXPECT_EQ(1u, script.errors.size());
    ASSERT_EQ(S_OK, OpenStore().GetFolder(fixture.sales, sales));
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, sales.ParentFolderId));
    EXPECT_EQ((std::vector<std::wstring>{L"営業", L"本社"}), fixture.ChildTexts(tree.FindTopNode(TreeNodeFoldersRoot)));
    const CGavelinTreeItem* selected = tree.GetItemRecord(tree.GetSelectedNode());
    ASSERT_NE(nullptr, selected);
    EXPECT_TRUE(IsEqualGUID(fixture.sales, selected->Id));
}
