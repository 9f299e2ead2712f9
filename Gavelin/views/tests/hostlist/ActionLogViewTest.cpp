// The action log view: its cell texts, row images and copied text as tables, and the view in a frame on the test's
// display reading real log files in a scratch folder.

#include "HostListTestSupport.h"

#include "views/ActionLogView.h"
#include "views/ActionLogViewRules.h"
#include "res/Resource.h"

#include "engine/ActionLogFileWriter.h"
#include "model/LogFolder.h"
#include "base/ScopedHandle.h"
#include "support/ClipboardHolder.h"
#include "ui/GuiApp.h"
#include "ui/ListViewText.h"
#include "ui/StatusBar.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr const wchar_t* kHostId = L"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";
constexpr const wchar_t* kPluginId = L"{F42E9D52-2ABB-4940-9958-68B955423380}";

CActionLogRecord SampleRecord()
{
    CActionLogRecord record;
    record.Type = ActionTypePowerOn;
    record.DisplayName = L"会議室-01";
    record.HostName = L"pc-01";
    GuidFromString(kHostId, &record.HostId);
    // StartTime and EndTime are seconds since 1970 and sit 65 seconds apart, so the start and end
    // columns must show two different clock texts.
    record.StartTime = 1700000000;
    record.EndTime = 1700000065;
    record.State = ActionItemFailed;
    GuidFromString(kPluginId, &record.PluginId);
    record.Result = 0x80070005;
    record.Message = L"アクセスが拒否されました。";
    record.UserName = L"DOMAIN\\user";
    record.ProgramName = L"Gavelin.exe";
    record.ProcessId = 4294967295u;
    record.ThreadId = 42;
    return record;
}

// The local time of a moment, made by another road than the view's (the system's time zone conversion).
std::wstring LocalTimeText(__int64 seconds)
{
    ULARGE_INTEGER ticks;
    // Turns seconds since 1970 into FILETIME ticks. It adds the 11644473600 seconds between 1601
    // and 1970, then multiplies by 10,000,000 ticks of 100 ns per second. For example, 0 becomes
    // 116444736000000000.
    ticks.QuadPart = static_cast<ULONGLONG>(seconds + 11644473600LL) * 10000000ULL;
    FILETIME utc = {ticks.LowPart, ticks.HighPart}, local = {};
    SYSTEMTIME time = {};
    // A failed conversion yields "?". No cell text equals that, so the comparison fails visibly
    // instead of matching garbage.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return L"?";
    // The expected cell format is zero-padded year/month/day and hour:minute:second in the local
    // zone.
    return Format(L"%04u/%02u/%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                  time.wSecond);
}

std::vector<DWORD> ShownIds()
{
    // The ids come in the order of kActionLogColumns, so the copied text built from them has the
    // list's ten columns in the list's order.
    std::vector<DWORD> ids;
    for (const ActionLogColumn& column : kActionLogColumns) ids.push_back(column.Id);
    return ids;
}

}  // namespace

// ---- Rules

TEST(ActionLogViewRules, EachFieldsCellText)
{
    const CActionLogRecord record = SampleRecord();
    // Ids 0 to 13 cover each field once. Id 14 and 0xFFFFFFFF lie past the last field and must
    // give empty text, not a failure.
    const struct {
        DWORD Id;
        std::wstring Text;
    } cases[] = {
        {0, L"電源オン"},
        {1, L"会議室-01"},
        {2, L"pc-01"},
        {3, kHostId},
        {4, LocalTimeText(1700000000)},
        {5, LocalTimeText(1700000065)},
        {6, L"失敗"},
        {7, kPluginId},
        {8, L"0x80070005"},
        {9, L"アクセスが拒否されました。"},
        {10, L"DOMAIN\\user"},
        {11, L"Gavelin.exe"},
        {12, L"4294967295"},
        {13, L"42"},
        {14, L""},
        {0xFFFFFFFF, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ActionLogCellText(record, c.Id), c.Text) << "field " << c.Id;
}

TEST(ActionLogViewRules, TypeStateAndResultTextsOfEveryValue)
{
    const struct {
        DWORD Type;
        const wchar_t* Text;
    } types[] = {
        {1, L"電源ステータス更新"}, {2, L"電源オン"}, {3, L"電源オフ"}, {4, L"再起動"},
        {5, L"ログオフ"}, {6, L"スリープ"}, {7, L"休止状態"}, {8, L""},
        {9, L"プログラム実行"}, {10, L"メッセージ送信"}, {11, L"資産情報更新"}, {0, L""}, {12, L""},
    };
    CActionLogRecord record;
    for (const auto& c : types) {
        record.Type = c.Type;
        EXPECT_EQ(ActionLogCellText(record, ActionLogFieldType), c.Text) << "type " << c.Type;
    }
    // For states 0 to 5 the row image index equals the state value. An unknown state (6,
    // 0xFFFFFFFF) gets empty text and falls back to image 0, the image of the waiting state.
    const struct {
        DWORD State;
        const wchar_t* Text;
        int Image;
    } states[] = {
        {0, L"待機中", 0}, {1, L"失敗", 1}, {2, L"成功", 2}, {3, L"中止", 3},
        {4, L"実行中", 4}, {5, L"スキップ", 5}, {6, L"", 0}, {0xFFFFFFFF, L"", 0},
    };
    for (const auto& c : states) {
        record.State = c.State;
        EXPECT_EQ(ActionLogCellText(record, ActionLogFieldState), c.Text) << "state " << c.State;
        EXPECT_EQ(ActionLogRowImage(record), c.Image) << "state " << c.State;
    }
    // Results always show as "0x" plus eight uppercase hex digits, zero-padded, so 1 shows as
    // "0x00000001".
    const struct {
        DWORD Result;
        const wchar_t* Text;
    } results[] = {{0, L"0x00000000"}, {0xA0042713, L"0xA0042713"}, {0x1, L"0x00000001"}};
    for (const auto& c : results) {
        record.Result = c.Result;
        EXPECT_EQ(ActionLogCellText(record, ActionLogFieldResult), c.Text);
    }
}

TEST(ActionLogViewRules, TenColumnsInTheirOrderWithTheirTitlesAndWidths)
{
    const struct {
        DWORD Id;
        int Width;
        const wchar_t* Title;
    } expected[] = {
        {0, 125, L"操作"},      {1, 100, L"名前"},         {2, 100, L"ホスト名"},
        {4, 140, L"開始時刻"},  {5, 140, L"終了時刻"},     {6, 45, L"結果"},
        {8, 90, L"エラーコード"}, {9, 90, L"エラーメッセージ"}, {10, 90, L"実行ユーザー名"},
        {11, 90, L"プロセス名"},
    };
    // Asserting the count first stops the loop from reading past either table when the column
    // table grows or shrinks.
    ASSERT_EQ(std::size(kActionLogColumns), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(kActionLogColumns[i].Id, expected[i].Id) << "position " << i;
        EXPECT_EQ(kActionLogColumns[i].Width96, expected[i].Width) << "position " << i;
        EXPECT_EQ(CActionLogView::CHeaderItem(expected[i].Id, 0).GetTitle(), expected[i].Title) << "position " << i;
        // A format of 0 is LVCFMT_LEFT, so every shown column is left-aligned.
        EXPECT_EQ(CActionLogView::CHeaderItem(expected[i].Id, 0).GetFormat(), 0);
    }
    // The headers of the fields that are not shown.
    const std::pair<DWORD, const wchar_t*> hidden[] = {
        {3, L"ホストID"}, {7, L"モジュール名"}, {12, L"プロセスID"}, {13, L"スレッドID"}};
    // Fields 3, 7, 12 and 13 are left out of kActionLogColumns, yet their header items still carry
    // titles.
    for (const auto& [id, title] : hidden) EXPECT_EQ(CActionLogView::CHeaderItem(id, 0).GetTitle(), title);
}

TEST(ActionLogViewRules, CopiedTextIsOneTabSeparatedLinePerRowInRowOrder)
{
    std::vector<CActionLogRecord> records(4, SampleRecord());
    for (size_t i = 0; i < records.size(); ++i) records[i].DisplayName = Format(L"row%zu", i);
    records[3].Message = L"";  // an empty last-but-three cell keeps its tabs

    const std::wstring times = LocalTimeText(1700000000) + L"\t" + LocalTimeText(1700000065);
    // An expected line is the ten shown cells in column order, joined by tabs and ended by a lone
    // "\n". Only the name and message vary per row.
    auto line = [&](const std::wstring& name, const std::wstring& message) {
        return L"電源オン\t" + name + L"\tpc-01\t" + times + L"\t失敗\t0x80070005\t" + message +
               L"\tDOMAIN\\user\tGavelin.exe\n";
    };
    // In the last case, rows -1 and 4 fall outside the four records and are dropped without error.
    // Only row 2 remains.
    const struct {
        const char* Name;
        std::vector<int> Rows;
        std::wstring Text;
    } cases[] = {
        {"three rows", {0, 2, 3},
         line(L"row0", L"アクセスが拒否されました。") + line(L"row2", L"アクセスが拒否されました。") + line(L"row3", L"")},
        {"one row", {1}, line(L"row1", L"アクセスが拒否されました。")},
        {"no rows", {}, L""},
        {"rows outside the records are skipped", {-1, 4, 2}, line(L"row2", L"アクセスが拒否されました。")},
    };
    for (const auto& c : cases) {
        const std::wstring text = ActionLogRowsText(records, c.Rows, ShownIds());
        EXPECT_EQ(text, c.Text) << c.Name;
        size_t lines = std::count(text.begin(), text.end(), L'\n');
        size_t tabs = std::count(text.begin(), text.end(), L'\t');
        // Ten columns give nine tabs per line, so tabs equal nine times the lines. With no rows
        // both are 0, and an empty message cell still keeps its two tabs.
        EXPECT_EQ(tabs, lines * 9) << c.Name;
    }
}

TEST(ActionLogViewRules, TextsAreCutToTheirBuffer)
{
    // Size counts the terminating null, so at most Size-1 characters are copied. "abcd" into 4
    // gives "abc", and a size of 1 leaves only the null.
    const struct {
        const char* Name;
        std::wstring Text;
        int Size;
        std::wstring Expected;
    } cases[] = {
        {"fits", L"abc", 10, L"abc"},
        {"exactly fits", L"abc", 4, L"abc"},
        {"one too long", L"abcd", 4, L"abc"},
        {"room for the null only", L"abc", 1, L""},
        {"long message", std::wstring(5000, L'x'), 260, std::wstring(259, L'x')},
    };
    for (const auto& c : cases) {
        // Eight spare '#' past Size show any write beyond the stated size at buffer[Size].
        std::vector<wchar_t> buffer(c.Size + 8, L'#');
        CopyTextToBuffer(c.Text, buffer.data(), c.Size);
        EXPECT_EQ(std::wstring(buffer.data()), c.Expected) << c.Name;
        EXPECT_EQ(buffer[c.Size], L'#') << c.Name << ": written past the buffer";
    }
    // With a size of 0 nothing may be written, not even the null.
    wchar_t untouched[2] = {L'#', L'#'};
    CopyTextToBuffer(L"abc", untouched, 0);
    EXPECT_EQ(untouched[0], L'#');
    // A null buffer must be passed over without a write. The test has no check after it, so only a
    // crash would fail it.
    CopyTextToBuffer(L"abc", nullptr, 10);
}

TEST(ActionLogViewRules, ItemCountText)
{
    // The count is plain digits with no group separators, followed by " アイテム". So 100000 stays
    // "100000 アイテム".
    EXPECT_EQ(FormatItemCountText(0), L"0 アイテム");
    EXPECT_EQ(FormatItemCountText(1), L"1 アイテム");
    EXPECT_EQ(FormatItemCountText(100000), L"100000 アイテム");
}

// ---- The view in a frame

namespace {

class ActionLogViewTest : public testing::Test {
protected:
    // The order matters. The store is initialized, and the site points at it and at the scratch
    // folder as the log folder, before the frame, the status bar and the view exist.
    // OnInitialUpdate runs last, once the view is the frame's active view.
    void SetUp() override
    {
        m_store = std::make_unique<CGavelinRegistryDB>(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
        ASSERT_EQ(m_store->Initialize(), S_OK);
        m_site.store = m_store.get();
        m_site.config.LogOutputFolder = m_scratch.Path();
        // 1000 is above any count logged here, so only the test that lowers it sees rows cut off.
        m_site.config.ActionLogMaxViewItems = 1000;
        // The node must be of this kind and carry kLogFolderId for a refresh to read the log. The
        // test with another node shows that kind 11 with a null id empties the view.
        m_site.nodeKind = TreeNodeLogEntryKind;
        m_site.nodeId = kLogFolderId;
        ASSERT_TRUE(m_frame.CreateFrame(L"GavelinActionLogTestFrame", L"Gavelin",
                                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr, nullptr));
        ASSERT_TRUE(m_status.Create(m_frame.m_hWnd, WS_VISIBLE, 59393));
        m_frame.SetStatusBar(&m_status);
        m_frame.AddBar(&m_status, 0);
        SetWindowPos(m_frame.m_hWnd, nullptr, 0, 0, 1100, 500, SWP_NOZORDER);
        m_view = std::make_unique<CActionLogView>(m_site);
        ASSERT_TRUE(m_view->CreateListView(m_frame.m_hWnd, 59648, nullptr));
        m_frame.SetActiveView(m_view.get());
        ShowWindow(m_frame.m_hWnd, SW_SHOW);
        m_view->OnInitialUpdate();
    }

    void TearDown() override
    {
        // The view object is released while its parent frame window still exists. Only then is the
        // frame destroyed.
        m_view.reset();
        m_frame.DestroyWindow();
    }

    // Logs items named <prefix>0 (the oldest) to <prefix>count-1 through the program's own writer.
    CHost StoredHost(const std::wstring& name)
    {
        // The stored host's HostId can be written into log items, so the view finds it through the
        // store for the host-properties commands.
        CHost host = KitHost(name, 0x7F000001);
        EXPECT_EQ(m_store->AddHost(host), S_OK);
        return host;
    }

    void LogItems(const wchar_t* prefix, int count, DWORD state = ActionItemSucceeded, const GUID& hostId = GUID_NULL)
    {
        // A new writer per call appends to the same files in the scratch folder, so a later
        // LogItems call adds newer lines after the earlier ones.
        CActionLogFileWriter writer(m_scratch.Path().c_str(), 10);
        for (int i = 0; i < count; ++i) {
            CActionItem item;
            item.Type = ActionTypePowerOn;
            item.Host.DisplayName = Format(L"%ls%d", prefix, i);
            item.Host.HostName = L"pc";
            item.Host.HostId = hostId;
            // The start times restart at 1700000000 on each call. Items from two calls can
            // therefore share a start time, and the view's order cannot come from the times.
            item.StartTime = 1700000000 + i;
            item.EndTime = 1700000001 + i;
            item.State = state;
            ASSERT_EQ(writer.Write(item), S_OK);
        }
    }

    std::vector<std::wstring> Column(int column) const { return ListColumnTexts(m_view->m_hWnd, column); }
    void Select(const std::vector<int>& rows) { SelectOnlyRows(m_view->m_hWnd, rows); }

    // Runs the frame's posted requests (the status text).
    static void Pump()
    {
        // The queue is drained without TranslateMessage. The status text arrives as a posted
        // request, so tests pump before reading the pane.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    static constexpr DWORD TreeNodeLogEntryKind = 11;
    // Members are destroyed in reverse order. The view, status bar, frame and store therefore go
    // before the scratch folder and registry they use.
    ScratchRegistry m_registry;
    ScratchFolder m_scratch;
    std::unique_ptr<CGavelinRegistryDB> m_store;
    CStandInViewSite m_site;
    HostListFrame m_frame;
    CStatusBar m_status;
    std::unique_ptr<CActionLogView> m_view;
};

}  // namespace

TEST_F(ActionLogViewTest, ShowsTheLogNewestFirstWithStateImagesAndItsItemCount)
{
    // old1 and new1 have the same start time 1700000001, yet new1 is listed above old1. The rows
    // follow the reverse of the order the lines were written.
    LogItems(L"old", 2, ActionItemFailed);
    LogItems(L"new", 3);
    m_frame.RouteCommand(ID_VIEW_REFRESH);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"new2", L"new1", L"new0", L"old1", L"old0"}));
    EXPECT_EQ(Column(0)[0], L"電源オン");
    EXPECT_EQ(Column(5), (std::vector<std::wstring>{L"成功", L"成功", L"成功", L"失敗", L"失敗"}));
    // Row 0 is new2, the last line written. Its start is 1700000000 + 2 and its end 1700000001 +
    // 2.
    EXPECT_EQ(Column(3)[0], LocalTimeText(1700000002));
    EXPECT_EQ(Column(4)[0], LocalTimeText(1700000003));
    // The writer records the running process's name, which here is the test executable.
    EXPECT_EQ(Column(9)[0], L"host_list_tests.exe");
    // The row image equals the state value, as in the rule test: succeeded and failed rows get
    // their own images.
    EXPECT_EQ(m_view->List().GetRowImage(0), ActionItemSucceeded);
    EXPECT_EQ(m_view->List().GetRowImage(4), ActionItemFailed);
    EXPECT_EQ(m_view->List().GetColumnCount(), 10);
    // The item count reaches the status bar as a posted request and shows only after the queue is
    // pumped.
    Pump();
    EXPECT_EQ(m_status.GetPaneText(0), L"5 アイテム");
}

TEST_F(ActionLogViewTest, WithoutALogFileTheViewIsEmptyAndSaysNothing)
{
    ErrorBoxRecorder errors;
    // Pointing the log folder at a folder that was never created gives a missing log. That counts
    // as an empty log and raises no error box.
    m_site.config.LogOutputFolder = m_scratch.Path(L"never-made");
    m_frame.RouteCommand(ID_VIEW_REFRESH);
    EXPECT_TRUE(Column(0).empty());
    EXPECT_TRUE(errors.texts.empty());
    Pump();
    EXPECT_EQ(m_status.GetPaneText(0), L"0 アイテム");
}

TEST_F(ActionLogViewTest, ShowsAtMostTheConfiguredNumberOfRecordsTheNewest)
{
    LogItems(L"item", 8);
    // The limit is read at refresh time. Of eight lines, the newest five (item7 down to item3) are
    // kept.
    m_site.config.ActionLogMaxViewItems = 5;
    m_view->Refresh();
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"item7", L"item6", L"item5", L"item4", L"item3"}));
}

TEST_F(ActionLogViewTest, AnotherNodeEmptiesTheViewAndTheLogNodeFillsItAgain)
{
    LogItems(L"item", 3);
    m_view->Refresh();
    ASSERT_EQ(Column(1).size(), 3u);
    // Both the all-hosts node and a log-kind node with a null id clear the rows and the records
    // behind them.
    const std::pair<DWORD, GUID> others[] = {{HostListNodeAllHosts, GUID_NULL}, {11, GUID_NULL}};
    for (const auto& [kind, id] : others) {
        m_site.nodeKind = kind;
        m_site.nodeId = id;
        m_view->Refresh();
        EXPECT_TRUE(Column(1).empty()) << "node kind " << kind;
        EXPECT_TRUE(m_view->GetRecords().empty());
    }
    // No selected node at all: the view is left as it is.
    m_site.nodeKind = 11;
    // The log node is restored and refreshed first, so the view holds three rows before the check
    // with no node.
    m_site.nodeId = kLogFolderId;
    m_view->Refresh();
    m_site.hasNode = false;
    m_view->Refresh();
    EXPECT_EQ(Column(1).size(), 3u);
}

TEST_F(ActionLogViewTest, AnUnreadableLogShowsTheReadErrorAndAnEmptyList)
{
    // A folder where the log file should be cannot be opened as one.
    ASSERT_TRUE(CreateDirectoryW(m_scratch.Path(L"ActionLog.log").c_str(), nullptr));
    // Unlike the missing folder, a folder at the log's path makes the read itself fail. That shows
    // exactly one error box with the read-failure text.
    ErrorBoxRecorder errors;
    m_view->Refresh();
    EXPECT_TRUE(Column(0).empty());
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find(L"アクションログの読み込みに失敗しました。"), std::wstring::npos) << errors.texts[0];
}

TEST_F(ActionLogViewTest, ALongMessageIsShownCutAndCopiedWhole)
{
    CActionLogFileWriter writer(m_scratch.Path().c_str(), 10);
    CActionItem item;
    item.Type = ActionTypeShutdown;
    item.State = ActionItemFailed;
    item.Message = std::wstring(3000, L'長');
    ASSERT_EQ(writer.Write(item), S_OK);
    m_view->Refresh();

    // The list asks with its own buffer when it draws: the cell is cut to fit, not overrun.
    wchar_t buffer[64];
    wmemset(buffer, L'#', 64);
    LVITEMW cell = {};
    // Sub-item 7 is the column at position 7, which is field 9, the message: the shown ids run 0,
    // 1, 2, 4, 5, 6, 8, 9.
    cell.iSubItem = 7;
    cell.pszText = buffer;
    // With a buffer of 32, the list must get 31 characters and a null. buffer[32] keeps its '#'.
    cell.cchTextMax = 32;
    SendMessageW(m_view->m_hWnd, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell));
    EXPECT_EQ(std::wstring(buffer), std::wstring(31, L'長'));
    EXPECT_EQ(buffer[32], L'#');
    // Painting makes the list ask for its cell texts again, this time with the long message in
    // them.
    UpdateWindow(m_frame.m_hWnd);

    Select({0});
    // Copying uses the record and not the list's buffer, so the whole 3000-character message
    // reaches the copied text.
    EXPECT_NE(m_view->GetSelectedRowsText().find(std::wstring(3000, L'長')), std::wstring::npos);
}

TEST_F(ActionLogViewTest, CopyPutsTheSelectedRowsOnTheClipboardAsTabSeparatedLines)
{
    // The clipboard is shared by the whole system, so the test takes its turn before using it and
    // fails early if it cannot.
    ClipboardTurn turn;
    ASSERT_TRUE(turn.IsTaken());
    LogItems(L"会議室", 5);
    m_view->Refresh();
    EXPECT_FALSE(DialogDriver::IsCommandEnabled(m_frame, ID_LOG_COPY)) << "nothing selected";
    Select({0, 2, 3});
    EXPECT_TRUE(DialogDriver::IsCommandEnabled(m_frame, ID_LOG_COPY));
    // Another program's formatted copy goes: a mail editor would paste it instead of the rows.
    ASSERT_TRUE(DialogDriver::PutFormattedCopyOnClipboard(L"ほかのプログラムの文書"));
    ASSERT_TRUE(m_frame.RouteCommand(ID_LOG_COPY));
    // No HTML or RTF format is left after the copy, so the copy empties the clipboard before it
    // puts its text.
    EXPECT_FALSE(DialogDriver::ClipboardOffers(L"HTML Format"));
    EXPECT_FALSE(DialogDriver::ClipboardOffers(L"Rich Text Format"));

    const std::wstring text = DialogDriver::ClipboardUnicodeText(m_frame.m_hWnd);
    // The clipboard text must equal the rule's output for the same rows, in the row order asked
    // for.
    EXPECT_EQ(text, ActionLogRowsText(m_view->GetRecords(), {0, 2, 3}, ShownIds()));
    std::vector<std::wstring> lines;
    // Splits the text at each "\n". The last line ends in "\n", so no empty remainder is added.
    for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 3u);
    // The rows are shown newest first, so rows 0, 2 and 3 of five are items 4, 2 and 1.
    const wchar_t* names[] = {L"会議室4", L"会議室2", L"会議室1"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), L'\t'), 9) << lines[i];
        // "電源オン\t" is five characters. Searching for a tab from index 5 finds the one after the
        // name, so the prefix is the type and the name.
        EXPECT_EQ(lines[i].substr(0, lines[i].find(L'\t', 5)), std::wstring(L"電源オン\t") + names[i]);
    }
    // CF_TEXT carries the same text in the thread's ANSI code page.
    EXPECT_EQ(DialogDriver::ClipboardAnsiText(m_frame.m_hWnd), ToCodePage(text, CP_THREAD_ACP));

    // While another program holds the clipboard, the copy says so in an error box over the main window.
    {
        DialogDriver::OpenedDialogRecorder errors(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE);
        // While this holder has the clipboard open, the copy of row 1 cannot open it.
        ClipboardHolder other(ClipboardHolder::When::Now);
        Select({1});
        ASSERT_TRUE(m_frame.RouteCommand(ID_LOG_COPY));
        // The holder is released before the check, so the error box already recorded does not
        // depend on it.
        other.Release();
        EXPECT_EQ(std::vector<std::wstring>{L"クリップボードにコピーできませんでした。"}, errors.texts);
        EXPECT_EQ(std::vector<HWND>{m_frame.m_hWnd}, errors.owners);
    }
    // The failed copy left the clipboard as it was, holding the earlier three rows.
    EXPECT_EQ(DialogDriver::ClipboardUnicodeText(m_frame.m_hWnd), text);
}

TEST_F(ActionLogViewTest, SelectAllSelectsEveryRowAndCtrlAToo)
{
    LogItems(L"item", 4);
    m_view->Refresh();
    // Both the log's own select-all and the edit command select all four rows.
    ASSERT_TRUE(m_frame.RouteCommand(ID_LOG_SELECT_ALL));
    EXPECT_EQ(m_view->List().GetSelectedCount(), 4);
    Select({});
    ASSERT_TRUE(m_frame.RouteCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(m_view->List().GetSelectedCount(), 4);
}

TEST_F(ActionLogViewTest, TheRowMenuOffersCopySelectAllAndHostPropertiesForHostsTheStoreHolds)
{
    CHost host = StoredHost(L"PC-01");
    LogItems(L"item", 2);
    LogItems(L"host", 1, ActionItemSucceeded, host.HostId);
    m_view->Refresh();
    Select({0});
    // The frame closes each menu as it opens and records its item ids and states, so SendMessage
    // returns.
    m_frame.closeMenus = true;
    RECT client = {};
    // WM_CONTEXTMENU takes screen coordinates, and 40 pixels inside the window's top-left corner
    // lands on the list.
    GetWindowRect(m_view->m_hWnd, &client);
    SendMessageW(m_view->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_view->m_hWnd),
                 MAKELPARAM(client.left + 40, client.top + 40));
    ASSERT_EQ(m_frame.menusOpened, 1);
    // The row menu has three items: copy, select all and host properties.
    ASSERT_EQ(m_frame.menuItems.size(), 3u);
    EXPECT_EQ(m_frame.menuItems[ID_LOG_COPY] & MF_GRAYED, 0u);
    EXPECT_EQ(m_frame.menuItems[ID_LOG_SELECT_ALL] & MF_GRAYED, 0u);
    EXPECT_EQ(m_frame.menuItems[ID_LOG_HOST_PROPERTIES] & MF_GRAYED, 0u);

    // From the keyboard (no point) the menu opens too; rows of hosts the store does not hold have no sheet to show.
    Select({1, 2});
    m_frame.menuItems.clear();
    // A point of (-1, -1) is the keyboard form of WM_CONTEXTMENU, and the menu still opens.
    SendMessageW(m_view->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_view->m_hWnd), MAKELPARAM(-1, -1));
    EXPECT_EQ(m_frame.menusOpened, 2);
    EXPECT_EQ(m_frame.menuItems[ID_LOG_COPY] & MF_GRAYED, 0u);
    // Rows 1 and 2 come from items logged with GUID_NULL, so no selected row names a stored host
    // and host properties is greyed.
    EXPECT_EQ(m_frame.menuItems[ID_LOG_HOST_PROPERTIES] & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    // Without a selection both are grey.
    Select({});
    EXPECT_FALSE(DialogDriver::IsCommandEnabled(m_frame, ID_LOG_COPY));
    EXPECT_FALSE(DialogDriver::IsCommandEnabled(m_frame, ID_LOG_HOST_PROPERTIES));
    // Without a store, neither the rule nor the command reads hosts; the command says so.
    Select({0});
    // With no store, the enable rule already greys the command. Routed anyway, the command reports
    // the host read failure.
    m_site.store = nullptr;
    EXPECT_FALSE(DialogDriver::IsCommandEnabled(m_frame, ID_LOG_HOST_PROPERTIES));
    ErrorBoxRecorder errors;
    ASSERT_TRUE(m_frame.RouteCommand(ID_LOG_HOST_PROPERTIES));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find(L"ホスト情報の取得に失敗しました。"), std::wstring::npos) << errors.texts[0];
}

TEST_F(ActionLogViewTest, HostPropertiesOpenOneSheetForTheDistinctHostsOfTheSelectedRowsAndStoreTheEdit)
{
    CHost first = StoredHost(L"PC-01"), second = StoredHost(L"PC-02");
    LogItems(L"a", 2, ActionItemSucceeded, first.HostId);
    LogItems(L"b", 1, ActionItemFailed, second.HostId);
    m_view->Refresh();
    // The single "b" line was written last and is listed first, above both "a" rows.
    ASSERT_EQ(Column(1), (std::vector<std::wstring>{L"b0", L"a1", L"a0"}));
    auto comments = [&] {
        std::vector<CHost> hosts;
        EXPECT_EQ(m_store->GetHostsByIds({first.HostId, second.HostId}, hosts), S_OK);
        std::vector<std::wstring> texts;
        for (const CHost& host : hosts) texts.push_back(host.DisplayName + L":" + host.Comment);
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    {
        // Two rows of one host: the sheet of that one host.
        Select({1, 2});
        // The driver acts on each page as it opens. For one host it checks the name and replaces
        // the comment, and only PC-01's comment changes.
        SheetDriver driver([](HWND page) {
            EXPECT_EQ(DialogDriver::ItemText(page, IDC_DISPLAY_NAME), L"PC-01");
            DialogDriver::Clear(page, IDC_COMMENT);
            DialogDriver::TypeInto(page, IDC_COMMENT, L"ログから");
        });
        ASSERT_TRUE(m_frame.RouteCommand(ID_LOG_HOST_PROPERTIES));
        EXPECT_EQ(driver.sheets, 1);
        EXPECT_TRUE(driver.errors.empty());
        EXPECT_EQ(comments(), (std::vector<std::wstring>{L"PC-01:ログから", L"PC-02:"}));
    }
    {
        // Rows of two hosts: the sheet of several hosts; cancelled, it changes nothing.
        Select({0, 1, 2});
        int pages = 0;
        SheetDriver driver([&](HWND page) {
            ++pages;
            // With two distinct hosts, the page has no display-name control, unlike the page for
            // one host.
            EXPECT_EQ(GetDlgItem(page, IDC_DISPLAY_NAME), nullptr) << "the page of one host";
        }, PSBTN_CANCEL);
        ASSERT_TRUE(m_frame.RouteCommand(ID_LOG_HOST_PROPERTIES));
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(comments(), (std::vector<std::wstring>{L"PC-01:ログから", L"PC-02:"}));
    }
}

TEST_F(ActionLogViewTest, ClickingAColumnHeaderKeepsTheRowsNewestFirst)
{
    LogItems(L"item", 3);
    m_view->Refresh();
    HWND header = m_view->List().GetHeader();
    // The header lacks HDS_BUTTONS, so its items cannot be clicked like buttons.
    EXPECT_EQ(GetWindowLongPtrW(header, GWL_STYLE) & HDS_BUTTONS, 0);
    RECT name = {};
    Header_GetItemRect(header, 1, &name);
    const LPARAM at = MAKELPARAM(name.left + 10, name.top + 5);
    // Clicking twice covers a second click that could reverse an order set by the first.
    for (int click = 0; click < 2; ++click) {
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(header, WM_LBUTTONUP, 0, at);
    }
    // The header's own notice of a click, as a header with buttons would send it.
    NMHEADERW notice = {};
    // A forged HDN_ITEMCLICKW, sent straight to the view, still leaves the rows newest first.
    notice.hdr = {header, static_cast<UINT_PTR>(GetDlgCtrlID(header)), HDN_ITEMCLICKW};
    notice.iItem = 1;
    SendMessageW(m_view->m_hWnd, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"item2", L"item1", L"item0"}));
}

TEST_F(ActionLogViewTest, ClearingTheLogDeletesBothFilesAndEmptiesTheView)
{
    LogItems(L"item", 3);
    // CREATE_NEW makes an empty backup file beside the log, so clearing is checked on both names.
    ScopedHandle backup(CreateFileW(m_scratch.Path(L"ActionLog.bak").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(backup.IsValid());
    // The handle is closed before the clear, so the test itself does not hold the backup open.
    backup.Reset();
    m_view->Refresh();
    ASSERT_EQ(Column(1).size(), 3u);
    ErrorBoxRecorder errors;
    ASSERT_TRUE(m_frame.RouteCommand(ID_ACTION_LOG_CLEAR));
    EXPECT_TRUE(Column(1).empty());
    EXPECT_TRUE(errors.texts.empty());
    // After the clear, neither file exists.
    EXPECT_EQ(GetFileAttributesW(m_scratch.Path(L"ActionLog.log").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(m_scratch.Path(L"ActionLog.bak").c_str()), INVALID_FILE_ATTRIBUTES);
    Pump();
    EXPECT_EQ(m_status.GetPaneText(0), L"0 アイテム");
    // Lines logged afterwards start a new log.
    LogItems(L"after", 1);
    // The writer makes a new log after the clear, and it holds only the line written since.
    m_view->Refresh();
    EXPECT_EQ(Column(1), std::vector<std::wstring>{L"after0"});
}

TEST_F(ActionLogViewTest, TheStatusTextStaysTheViewsAfterAMenuCloses)
{
    LogItems(L"item", 2);
    m_view->Refresh();
    Pump();
    // Selecting a menu item puts that item's prompt in the status bar.
    SendMessageW(m_frame.m_hWnd, WM_MENUSELECT, MAKEWPARAM(ID_LOG_COPY, MF_STRING), 1);
    EXPECT_EQ(m_status.GetPaneText(0), L"選択した行をクリップボードにコピーします");
    // Posted while the menu is open: the prompt stays.
    SendMessageW(m_frame.m_hWnd, WM_SETMESSAGESTRING, IDS_AFX_IDLE_MESSAGE, 0);
    // The idle message sent while a menu is open must not replace the prompt.
    EXPECT_EQ(m_status.GetPaneText(0), L"選択した行をクリップボードにコピーします");
    // A flags word of 0xFFFF with a null menu handle signals that the menu closed. That notice
    // brings back the view's item count.
    SendMessageW(m_frame.m_hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(m_status.GetPaneText(0), L"2 アイテム");
}
