// The main window's host import command in this thread: the wizard runs modally over the frame, with the network
// behind a table of the test's own, and the views show the new hosts after it.
#include "app/MainFrame.h"
#include "dialogs/HostSheetRules.h"
#include "dialogs/ImportHosts.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "ui/PropertySheet.h"
#include "TestData.h"
#include "testing/DialogDriver.h"
#include "testing/MacQueryStubs.h"
#include "TestFrame.h"
#include "views/GavelinView.h"
#include "views/TreeDataSource.h"
#include "views/TreeSelectDlg.h"

#include <commctrl.h>

#include <functional>

#include <gtest/gtest.h>

using namespace MacQueryStubs;

namespace {

// Clears first, then fills: with ownContext the one neighbour NEAR-PC1, with no container a single
// WORKGROUP entry, and for any other container an empty list; every call succeeds.
HRESULT Neighbours(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext)
{
    computers.clear();
    if (ownContext) computers = {{L"\\\\NEAR-PC1", L"近くの PC"}};
    else if (!container) computers = {{L"WORKGROUP", L""}};
    return S_OK;
}
// Every name fails to resolve: the address is zeroed and FALSE returned.
BOOL Unresolved(const wchar_t*, DWORD* address)
{
    *address = 0;
    return FALSE;
}
// These tables are installed by address for the test's duration, so they are kept at namespace
// scope to outlive it.
const ImportNetworkTable kNetwork = {Neighbours, Unresolved};
const MacQueryTable kMacQueries = {NoArp, NoNodeStatus, NoAdapter, OnWindows6};

// Depth-first over node, its siblings and their children; a node without a record or of another
// kind is not matched, but its children are still searched. Gives the first match in that order,
// or nullptr.
HTREEITEM FindFolderNode(CGavelinTreeCtrl& tree, HTREEITEM node, const std::wstring& text)
{
    for (; node; node = TreeView_GetNextSibling(tree.m_hWnd, node)) {
        const CGavelinTreeItem* record = tree.GetItemRecord(node);
        if (record && record->Kind == TreeNodeFolder && tree.GetNodeText(node) == text) return node;
        if (HTREEITEM found = FindFolderNode(tree, TreeView_GetChild(tree.m_hWnd, node), text)) return found;
    }
    return nullptr;
}

// Presses the wizard's way through from the program's modal loop: a thread timer looks at the wizard's page every
// few milliseconds and does what the user would do there.
class WizardDriver {
public:
    // Keeps the step in the static s_step because the timer callback gets no context; the timer
    // has no window, so its WM_TIMER is dispatched by whichever message loop runs in this thread,
    // including the wizard's modal loop. Only one driver may live at a time.
    explicit WizardDriver(std::function<void(HWND sheet, HWND page, UINT templateId)> step)
    {
        s_step = std::move(step);
        m_timer = SetTimer(nullptr, 0, 20, Tick);
    }
    // Kills the timer before dropping the step, so no later tick finds a step to run.
    ~WizardDriver()
    {
        KillTimer(nullptr, m_timer);
        s_step = nullptr;
    }

private:
    // busy stops nested runs: a step may open a modal dialog whose loop dispatches further ticks,
    // which would otherwise run the step again inside itself. Each tick does nothing until both
    // the sheet and its current page exist.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        static bool busy = false;
        if (busy || !s_step) return;
        HWND sheet = FindSheet();
        if (!sheet) return;
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (!page) return;
        const UINT templateId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(page, kDialogTemplateProperty)));
        busy = true;
        s_step(sheet, page, templateId);
        busy = false;
    }
    // Enumeration goes on while TRUE is returned; the first window carrying the import wizard's
    // caption property is stored and ends it.
    static BOOL CALLBACK IsWizard(HWND window, LPARAM data)
    {
        if (GetPropW(window, kSheetCaptionProperty) !=
            reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(IDS_IMPORT_WIZARD_CAPTION))) {
            return TRUE;
        }
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
    }
    static HWND FindSheet()
    {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), IsWizard, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    static inline std::function<void(HWND, HWND, UINT)> s_step;
    UINT_PTR m_timer = 0;
};

// Next is pressed only when this button exists and is enabled and visible; otherwise a later tick
// tries again.
bool NextEnabled(HWND sheet)
{
    HWND next = GetDlgItem(sheet, 0x3024);
    return next && IsWindowEnabled(next) && IsWindowVisible(next);
}

}  // namespace

TEST(MainFrameImport, TheCommandRunsTheWizardAndTheFolderShowsTheNewHosts)
{
    SetImportNetworkForTest(&kNetwork);
    SetMacQueriesForTest(&kMacQueries);
    TestFrame fixture;
    GUID folderId = GUID_NULL;
    {
        // The folder is made, and this store closed, before the frame opens, so the frame's first
        // run already sees it.
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
        ASSERT_EQ(S_OK, store.Initialize());
        CFolder folder;
        folder.FolderName = L"営業";
        ASSERT_EQ(S_OK, store.AddFolder(folder));
        folderId = folder.FolderId;
    }
    fixture.Open();
    // The tree is searched only after the first run has finished filling it.
    PumpUntil([&] { return fixture.frame->GetFinishedRunCount() >= 1; });
    CGavelinTreeCtrl& tree = fixture.frame->Tree();
    HTREEITEM node = FindFolderNode(tree, TreeView_GetRoot(tree.m_hWnd), L"営業");
    ASSERT_NE(nullptr, node);
    fixture.Select(node);
    HWND list = fixture.frame->GetView(0)->m_hWnd;
    EXPECT_TRUE(fixture.Enabled(ID_IMPORT_HOSTS));

    // The folder of the new hosts comes from the program's own folder choice.
    std::vector<UINT> opened;
    // Records every dialog template as it opens; for the folder choice it selects 営業 and presses
    // OK, which ends that modal dialog.
    CDialog::SetInitHook([&](CDialog& dialog) {
        opened.push_back(dialog.m_templateId);
        if (dialog.m_templateId != IDD_FOLDER_SELECT) return;
        auto& choice = static_cast<CTreeSelectDlg&>(dialog);
        HTREEITEM folder = FindFolderNode(choice.Tree(), TreeView_GetRoot(choice.Tree().m_hWnd), L"営業");
        if (folder) TreeView_SelectItem(choice.Tree().m_hWnd, folder);
        DialogDriver::Click(dialog.m_hWnd, IDOK);
    });
    std::wstring folderShown;
    bool folderChosen = false;
    bool finished = false;
    HWND owner = nullptr;
    {
        WizardDriver driver([&](HWND sheet, HWND page, UINT templateId) {
            owner = GetWindow(sheet, GW_OWNER);
            switch (templateId) {
            case IDD_IMPORT_WIZARD_OPTION:
                // The first visit asks for the folder and returns without pressing Next; a later
                // tick falls through to the break and moves on.
                if (!folderChosen) {
                    folderChosen = true;
                    DialogDriver::Click(page, IDC_IMPORT_FOLDER_CHANGE);
                    folderShown = DialogDriver::ItemText(page, IDC_IMPORT_FOLDER);
                    return;
                }
                break;
            case IDD_IMPORT_WIZARD_FINISH:
                finished = true;
                // Posted, so the sheet handles the press in its own loop after this step has
                // returned.
                PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
                return;
            default:
                break;
            }
            if (NextEnabled(sheet)) PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        });
        // Sent, so it returns only when the wizard has closed; leaving the block then kills the
        // driver's timer.
        SendMessageW(fixture.frame->m_hWnd, WM_COMMAND, ID_IMPORT_HOSTS, 0);
    }
    // The hooks are removed so that later tests run against the real dialogs and tables.
    CDialog::SetInitHook(nullptr);
    SetImportNetworkForTest(nullptr);
    SetMacQueriesForTest(nullptr);

    EXPECT_TRUE(finished);
    EXPECT_EQ(fixture.frame->m_hWnd, owner);
    EXPECT_EQ(L"/営業", folderShown);
    EXPECT_EQ((std::vector<UINT>{IDD_IMPORT_WIZARD_START, IDD_IMPORT_WIZARD_SELECT, IDD_IMPORT_WIZARD_OPTION,
                                 IDD_FOLDER_SELECT, IDD_IMPORT_WIZARD_READY, IDD_IMPORT_WIZARD_ACTION,
                                 IDD_IMPORT_WIZARD_FINISH}),
              opened);
    std::vector<CHost> hosts;
    {
        // The loader adds nothing here; only what is already stored is read.
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
        ASSERT_EQ(S_OK, store.GetHostsInFolder(folderId, hosts));
    }
    ASSERT_EQ(1u, hosts.size());
    // The one host is the own-context neighbour, with its name shown without the leading
    // backslashes.
    EXPECT_EQ(L"NEAR-PC1", hosts[0].DisplayName);
    // The folder the user was looking at shows the new host.
    ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(list) == 1; }));
}
