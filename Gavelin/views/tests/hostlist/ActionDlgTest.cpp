/*
 * Drives CActionDlg over action managers from the fixture's site, whose hosts take a module option
 * string that the tests use to make an item fail, wait or wait for cancel. Each test queues one
 * action with AddAction before the dialog starts, then runs it either modally or modeless, with
 * PumpUntil waiting for IsFinished. A run without failures closes the dialog by itself with 0. A
 * run with failures, or one that never started, stays open until the close button, and that
 * button's label changes from cancel to close once the run ends. The tests read the result list by
 * row and column.
 */
#include "HostListTestSupport.h"

#include "views/ActionDlg.h"
#include "res/Resource.h"
#include "support/ClipboardHolder.h"
#include "testing/DialogDriver.h"
#include "ui/GuiApp.h"
#include "ui/ListViewText.h"

#include <commctrl.h>

namespace {

using ActionDlgTest = HostListTest;

std::wstring ListCell(HWND dialog, int row, int column)
{
    // Reads one cell of the result list as text.
    return GetListViewItemText(GetDlgItem(dialog, IDC_ACTION_RESULTS), row, column);
}

int ListImage(HWND dialog, int row)
{
    // Only the image index is asked for, so the list view fills in iImage alone.
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendDlgItemMessageW(dialog, IDC_ACTION_RESULTS, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

TEST_F(ActionDlgTest, ARunWithoutFailuresClosesTheDialogByItself)
{
    // Covers an empty run as well: with no hosts the dialog still closes itself with 0.
    for (size_t count : {0u, 3u}) {
        SCOPED_TRACE(count);
        auto manager = m_site.CreateActionManager();
        CActionDlg dialog(manager.get());
        std::vector<CHost> hosts;
        for (size_t i = 0; i < count; ++i) hosts.push_back(KitHost(Format(L"ok%u", unsigned(i)), 0x7F000001));
        ASSERT_EQ(manager->AddAction(ActionTypeShutdown, hosts, nullptr), S_OK);
        EXPECT_EQ(dialog.DoModal(), 0);
        // One plugin call for each host, so zero calls when no host was queued.
        EXPECT_EQ(m_pluginLog.Events(L"call", L"GVMShutdownW").size(), count);
        EXPECT_FALSE(manager->IsRunning());
    }
}

TEST_F(ActionDlgTest, AFailedRunStaysOpenWithTheWarningAndShowsEveryRow)
{
    auto manager = m_site.CreateActionManager();
    CActionDlg dialog(manager.get());
    // The second host's option makes its item fail with that result, which the detail column shows
    // in parentheses.
    std::vector<CHost> hosts = {KitHost(L"good", 0x7F000001), KitHost(L"bad", 0x7F000002, L"RESULT=0x80070005")};
    hosts[1].HostName = L"bad-host";
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, hosts, nullptr), S_OK);
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.m_hWnd;
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsFinished(); }));

    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_STATUS), L"アクションを実行中にエラーが発生しました。");
    EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_CANCEL), L"閉じる(&C)");
    EXPECT_TRUE(DialogDriver::IsEnabled(window, IDC_ACTION_CANCEL));
    // Both rows exist once the run ends. Column 1 holds the name given to KitHost, column 2 the
    // host name, column 4 the outcome and column 5 the detail.
    ASSERT_EQ(SendDlgItemMessageW(window, IDC_ACTION_RESULTS, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListCell(window, 0, 0), L"電源オフ");
    EXPECT_EQ(ListCell(window, 0, 1), L"good");
    EXPECT_EQ(ListCell(window, 0, 4), L"成功");
    EXPECT_EQ(ListCell(window, 0, 5), L"");
    EXPECT_EQ(ListImage(window, 0), static_cast<int>(ActionItemSucceeded));
    EXPECT_EQ(ListCell(window, 1, 2), L"bad-host");
    EXPECT_FALSE(ListCell(window, 1, 3).empty());
    EXPECT_EQ(ListCell(window, 1, 4), L"失敗");
    EXPECT_NE(ListCell(window, 1, 5).find(L"(0x80070005)"), std::wstring::npos) << ListCell(window, 1, 5);
    EXPECT_EQ(ListImage(window, 1), static_cast<int>(ActionItemFailed));
    // The progress bar counts every finished item, failed ones included: 2 of 2.
    EXPECT_EQ(SendDlgItemMessageW(window, IDC_ACTION_PROGRESS, PBM_GETPOS, 0, 0), 2);

    // Enter, Esc and closing the window leave it open; the close button ends it.
    SendMessageW(window, WM_COMMAND, IDOK, 0);
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));

    // The details button shows and hides the result list.
    RECT collapsed = {}, expanded = {};
    GetWindowRect(window, &collapsed);
    DialogDriver::Click(window, IDC_ACTION_DETAILS);
    GetWindowRect(window, &expanded);
    EXPECT_TRUE(dialog.IsExpanded());
    EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_DETAILS), L"詳細(&D) <<");
    // Expanding makes the window taller, and the button label flips between << and >>.
    EXPECT_GT(expanded.bottom - expanded.top, collapsed.bottom - collapsed.top);
    DialogDriver::Click(window, IDC_ACTION_DETAILS);
    EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_DETAILS), L"詳細(&D) >>");

    DialogDriver::Click(window, IDC_ACTION_CANCEL);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.GetResult(), IDCANCEL);
}

TEST_F(ActionDlgTest, IgnoringFailuresClosesAFailedRun)
{
    auto manager = m_site.CreateActionManager();
    CActionDlg dialog(manager.get());
    // With failures ignored, a failed run closes by itself just as a successful one does.
    dialog.m_ignoreFailures = TRUE;
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, {KitHost(L"bad", 0x7F000001, L"RESULT=0x80004005")}, nullptr),
              S_OK);
    EXPECT_EQ(dialog.DoModal(), 0);
}

TEST_F(ActionDlgTest, CancelStopsTheItemsNotYetStartedAndTheButtonThenCloses)
{
    // One thread runs the items one at a time, so three of the four waiting items have not started
    // when Cancel is pressed.
    m_site.config.ActionThreads = 1;
    auto manager = m_site.CreateActionManager();
    CActionDlg dialog(manager.get());
    std::vector<CHost> hosts;
    for (int i = 0; i < 4; ++i) hosts.push_back(KitHost(Format(L"wait%d", i), 0x7F000001, L"WAITCANCEL=1&DELAY=20000"));
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, hosts, nullptr), S_OK);
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.m_hWnd;
    ASSERT_TRUE(PumpUntil([&] { return manager->GetStartedItemCount() >= 1; }));
    DialogDriver::Click(window, IDC_ACTION_CANCEL);
    // The button stays disabled from Cancel until the run reports its end.
    EXPECT_FALSE(DialogDriver::IsEnabled(window, IDC_ACTION_CANCEL));
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsFinished(); }));
    // The last row was never started and is shown as cancelled.
    EXPECT_EQ(ListCell(window, 3, 4), L"中止");
    EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_CANCEL), L"閉じる(&C)");
    // Clicks only if the dialog is still open; either way the window must be gone afterwards.
    if (IsWindow(window)) DialogDriver::Click(window, IDC_ACTION_CANCEL);
    EXPECT_FALSE(IsWindow(window));
}

// A run whose thread cannot start sends no event at all: the dialog shows the error and ends the run as finished
// itself, and its close button ends it. Beside it, the same run started.
TEST_F(ActionDlgTest, ARunThatCannotStartShowsTheErrorAndTheCloseButtonEndsTheDialog)
{
    // Runs once with the first thread start made to fail and once with a normal start, so the two
    // outcomes can be compared.
    for (bool startFails : {true, false}) {
        SCOPED_TRACE(startFails);
        m_site.config.ActionThreads = 1;
        auto manager = m_site.CreateActionManager();
        CActionDlg dialog(manager.get());
        dialog.m_ignoreFailures = TRUE;   // a run that never started stays open all the same
        ASSERT_EQ(manager->AddAction(ActionTypeShutdown,
                                     {KitHost(L"a", 0x7F000001, L"WAITCANCEL=1&DELAY=20000"), KitHost(L"b", 0x7F000001)},
                                     nullptr),
                  S_OK);
        ErrorBoxRecorder errors;
        // Only one thread start fails, and the injector is cleared right after Create so later
        // starts in the fixture are unaffected.
        if (startFails) ActionThreadFaultInjector::FailThreadStarts(1);
        ASSERT_TRUE(dialog.Create());
        ActionThreadFaultInjector::Clear();
        HWND window = dialog.m_hWnd;
        if (!startFails) {
            // A run that goes: Cancel cancels, the run ends by its own events.
            EXPECT_EQ(dialog.GetStartResult(), S_OK);
            EXPECT_FALSE(dialog.IsFinished());
            ASSERT_TRUE(PumpUntil([&] { return manager->GetStartedItemCount() >= 1; }));
            DialogDriver::Click(window, IDC_ACTION_CANCEL);
            ASSERT_TRUE(PumpUntil([&] { return dialog.IsFinished(); }));
            EXPECT_TRUE(errors.texts.empty());
            if (IsWindow(window)) DialogDriver::Click(window, IDC_ACTION_CANCEL);
            EXPECT_FALSE(IsWindow(window));
            continue;
        }
        // The dialog keeps the result of the failed start: the injected out-of-memory error as an
        // HRESULT.
        EXPECT_EQ(dialog.GetStartResult(), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_TRUE(dialog.IsFinished());
        EXPECT_FALSE(manager->IsRunning());
        EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_STATUS), L"アクションを実行中にエラーが発生しました。");
        EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_CANCEL), L"閉じる(&C)");
        EXPECT_TRUE(DialogDriver::IsEnabled(window, IDC_ACTION_CANCEL));
        // Its items are listed as they are: waiting, never run.
        ASSERT_EQ(SendDlgItemMessageW(window, IDC_ACTION_RESULTS, LVM_GETITEMCOUNT, 0, 0), 2);
        // The second item never ran, so its row still shows waiting.
        EXPECT_EQ(ListCell(window, 1, 4), L"待機中");
        // The error, once the dialog is up.
        ASSERT_TRUE(PumpUntil([&] { return !errors.texts.empty(); }));
        EXPECT_EQ(errors.texts[0], L"アクションの実行を開始できませんでした。");
        EXPECT_TRUE(IsWindow(window));
        DialogDriver::Click(window, IDC_ACTION_CANCEL);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(dialog.GetResult(), IDCANCEL);
        // No item reached the plugin.
        EXPECT_EQ(m_pluginLog.Events(L"call", L"GVMShutdownW").size(), 0u);
    }
}

// The same as the user meets it: the modal dialog over a run that cannot start ends with its close button.
TEST_F(ActionDlgTest, AModalRunThatCannotStartEndsWithTheCloseButton)
{
    auto manager = m_site.CreateActionManager();
    CActionDlg dialog(manager.get());
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, {KitHost(L"a", 0x7F000001)}, nullptr), S_OK);
    ErrorBoxRecorder errors;
    // Posts a close button click when the action dialog initializes. Because it is posted, the
    // click is handled inside DoModal's loop after the failed start has been shown, and the modal
    // call can return.
    CDialog::SetInitHook([](CDialog& opened) {
        if (opened.m_templateId != IDD_ACTION) return;
        PostMessageW(opened.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ACTION_CANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(opened.m_hWnd, IDC_ACTION_CANCEL)));
    });
    ActionThreadFaultInjector::FailThreadStarts(1);
    const INT_PTR result = dialog.DoModal();
    ActionThreadFaultInjector::Clear();
    // Clears the hook so dialogs opened later are not closed by it.
    CDialog::SetInitHook({});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(manager->IsRunning());
}

TEST_F(ActionDlgTest, CopyPutsTheSelectedRowsOnTheClipboardAsTabSeparatedLines)
{
    ClipboardTurn turn;
    ASSERT_TRUE(turn.IsTaken());
    auto manager = m_site.CreateActionManager();
    CActionDlg dialog(manager.get());
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown,
                                 {KitHost(L"a", 0x7F000001), KitHost(L"b", 0x7F000001, L"RESULT=0x80004005")}, nullptr),
              S_OK);
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.m_hWnd;
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsFinished(); }));
    // Selects both rows so the copy includes every line.
    SendMessageW(window, WM_COMMAND, ID_ACTION_SELECT_ALL, 0);
    EXPECT_EQ(SendDlgItemMessageW(window, IDC_ACTION_RESULTS, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    // Another program's formatted copy goes: a word processor would paste it instead of the rows.
    ASSERT_TRUE(DialogDriver::PutFormattedCopyOnClipboard(L"ほかのプログラムの文書"));
    SendMessageW(window, WM_COMMAND, ID_ACTION_COPY, 0);
    // Neither format is left, so the copy emptied the clipboard before putting its text there.
    EXPECT_FALSE(DialogDriver::ClipboardOffers(L"HTML Format"));
    EXPECT_FALSE(DialogDriver::ClipboardOffers(L"Rich Text Format"));
    ASSERT_TRUE(OpenClipboard(window));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::wstring text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    // The expected first line: the six cells of row 0 joined by tabs and ending with a newline.
    // With two selected rows the text holds exactly two newlines.
    std::wstring first = ListCell(window, 0, 0) + L"\t" + ListCell(window, 0, 1) + L"\t" + ListCell(window, 0, 2) +
                         L"\t" + ListCell(window, 0, 3) + L"\t" + ListCell(window, 0, 4) + L"\t" +
                         ListCell(window, 0, 5) + L"\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 2);

    // While another program holds the clipboard, the copy says so in an error box over the dialog.
    {
        DialogDriver::OpenedDialogRecorder errors(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE);
        // Another holder keeps the clipboard open while the copy runs, so the copy cannot open it.
        ClipboardHolder other(ClipboardHolder::When::Now);
        SendMessageW(window, WM_COMMAND, ID_ACTION_COPY, 0);
        other.Release();
        EXPECT_EQ(std::vector<std::wstring>{L"クリップボードにコピーできませんでした。"}, errors.texts);
        // The error box is owned by the action dialog.
        EXPECT_EQ(std::vector<HWND>{window}, errors.owners);
    }
    // The failed copy left the clipboard text from the earlier copy unchanged.
    EXPECT_EQ(DialogDriver::ClipboardUnicodeText(window), text);
    DialogDriver::Click(window, IDC_ACTION_CANCEL);
}

}  // namespace

namespace {

// A run longer than one batch of rows: the list is filled over several passes of the loop while the items run, and
// every row shows its item's end.
TEST_F(HostListTest, ALongRunShowsEveryRowWithItsResult)
{
    auto manager = m_site.CreateActionManager();
    CActionDlg dialog(manager.get());
    std::vector<CHost> hosts;
    // 450 hosts, of which only the last is set to fail.
    for (int i = 0; i < 450; ++i) hosts.push_back(KitHost(Format(L"h%03d", i), 0x7F000001));
    hosts[449].ModuleOption = L"RESULT=0x80004005";
    ASSERT_EQ(manager->AddAction(ActionTypeReboot, hosts, nullptr), S_OK);
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.m_hWnd;
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsFinished(); }));
    HWND list = GetDlgItem(window, IDC_ACTION_RESULTS);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 450);
    // Checks rows on both sides of 199 and 200, plus the last row that succeeds, for name and
    // outcome.
    for (int row : {0, 199, 200, 448}) {
        EXPECT_EQ(GetListViewItemText(list, row, 1), Format(L"h%03d", row));
        EXPECT_EQ(GetListViewItemText(list, row, 4), L"成功") << row;
    }
    EXPECT_EQ(GetListViewItemText(list, 449, 4), L"失敗");
    EXPECT_EQ(DialogDriver::ItemText(window, IDC_ACTION_STATUS), L"アクションを実行中にエラーが発生しました。");
    // The progress bar reaches the full count of 450.
    EXPECT_EQ(SendDlgItemMessageW(window, IDC_ACTION_PROGRESS, PBM_GETPOS, 0, 0), 450);
    DialogDriver::Click(window, IDC_ACTION_CANCEL);
}

}  // namespace

namespace {

// The corner button: its tooltip, its hover state, and the main window it minimizes (the dialog goes with it).
TEST_F(HostListTest, TheCornerButtonMinimizesTheMainWindowAndShowsItsTip)
{
    ASSERT_TRUE(m_frame.CreateFrame(L"GavelinActionDlgTestFrame", L"Gavelin", WS_OVERLAPPEDWINDOW, nullptr, nullptr));
    ShowWindow(m_frame.m_hWnd, SW_SHOW);
    CGuiApp app;
    // The minimize button acts on the application's main window, so the test frame is registered
    // as that window.
    app.m_mainWindow = m_frame.m_hWnd;

    auto manager = m_site.CreateActionManager();
    CActionDlg dialog(manager.get());
    // The item waits for cancel, so the dialog stays open while the button is tested.
    ASSERT_EQ(manager->AddAction(ActionTypeShutdown, {KitHost(L"slow", 0x7F000001, L"WAITCANCEL=1&DELAY=20000")},
                                 nullptr),
              S_OK);
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.m_hWnd;
    HWND button = GetDlgItem(window, IDC_ACTION_MINIMIZE);
    auto* minimize = static_cast<CActionDlgMinimizeButton*>(CWindow::FromHandle(button));
    ASSERT_NE(minimize, nullptr);

    HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
    // Walks every tooltip window until it finds the one whose parent or owner is the dialog.
    for (; tip && GetParent(tip) != window && GetWindow(tip, GW_OWNER) != window;
         tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[128] = {};
    TOOLINFOW tool = {sizeof(tool)};
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = text;
    // wParam gives the buffer size of 128 characters for the tool's text.
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, L"ウィンドウを最小化する");
    // Setting empty text removes the tool, so the tooltip then has no tools.
    minimize->SetToolTipText(L"");
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);

    // Hover state follows the hover and leave messages sent straight to the button.
    SendMessageW(button, WM_MOUSEHOVER, 0, 0);
    EXPECT_TRUE(minimize->IsHovered());
    SendMessageW(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(minimize->IsHovered());

    DialogDriver::Click(window, IDC_ACTION_MINIMIZE);
    EXPECT_TRUE(IsIconic(m_frame.m_hWnd));

    DialogDriver::Click(window, IDC_ACTION_CANCEL);
    // Cancelling the waiting item ends the run; the dialog is closed only if it is still open.
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsFinished(); }));
    if (IsWindow(window)) DialogDriver::Click(window, IDC_ACTION_CANCEL);
}

}  // namespace
