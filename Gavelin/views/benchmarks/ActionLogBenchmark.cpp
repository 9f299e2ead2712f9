// The action log view over a large log, with figures printed:
//   ActionLogBenchmark [lines (default 100000)] [ActionLogMaxViewItems (default: the lines)]
// A log of that many lines is written into a scratch folder; the view in a frame on the display then reads and shows
// it (the read and the whole fill timed apart), the process's memory is measured before and after, the list is
// scrolled page by page from the top to the bottom and back with each page painted (the slowest page and the mean),
// jumps to the end and the middle, and every row is selected and copied.

#include "views/ActionLogView.h"
#include "views/ActionLogViewRules.h"
#include "testing/StandInViewSite.h"
#include "res/Resource.h"

#include "support/RequestPhase.h"
#include "support/TestPaths.h"

#include "config/AppConfig.h"
#include "engine/ActionLogFiles.h"
#include "engine/ActionLogReader.h"
#include "engine/Utf8Buffer.h"
#include "model/LogFolder.h"
#include "ui/FrameWnd.h"

#include "base/Clipboard.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The process's committed memory (the page file usage: Wine leaves PrivateUsage at 0).
double CommittedMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
    return counters.PagefileUsage / (1024.0 * 1024.0);
}

// The records' own bytes: each record and the heap blocks of its texts.
double RecordMegabytes(const std::vector<CActionLogRecord>& records)
{
    size_t bytes = records.capacity() * sizeof(CActionLogRecord);
    auto text = [](const std::wstring& s) { return s.capacity() > 7 ? (s.capacity() + 1) * sizeof(wchar_t) : 0; };
    for (const CActionLogRecord& r : records) {
        bytes += text(r.DisplayName) + text(r.HostName) + text(r.Message) + text(r.UserName) + text(r.ProgramName);
    }
    return bytes / (1024.0 * 1024.0);
}

// A log of `count` lines as the engine writes them: power-ons, power-offs and status checks of a thousand hosts, one
// in seven failed with the system's message.
bool WriteLog(const std::wstring& path, int count, ULONGLONG& bytes)
{
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.IsValid()) return false;
    ActionLogWriterIdentity writer;
    writer.UserName = L"GAVELIN\\管理者";
    writer.ProgramName = L"Gavelin.exe";
    writer.ProcessId = 4242;
    std::string block;
    bytes = 0;
    for (int i = 0; i < count; ++i) {
        CActionItem item;
        const DWORD types[] = {ActionTypeStatusCheck, ActionTypePowerOn, ActionTypeShutdown};
        item.Type = types[i % 3];
        item.Host.DisplayName = Format(L"営業部-PC%04d", i % 1000);
        item.Host.HostName = Format(L"pc%04d", i % 1000);
        item.Host.HostId = GUID{static_cast<unsigned long>(i % 1000), 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        item.StartTime = 1700000000 + i;
        item.EndTime = item.StartTime + 2;
        item.State = i % 7 == 0 ? ActionItemFailed : ActionItemSucceeded;
        item.Result = i % 7 == 0 ? static_cast<HRESULT>(0x800705B4) : S_OK;
        item.Message = i % 7 == 0 ? L"このオペレーションはタイムアウト期間が過ぎたために完了しませんでした。" : L"";
        writer.ThreadId = 100 + i % 15;
        CUtf8Buffer line;
        line.SetString(FormatActionLogLine(item, writer).c_str());
        block.append(reinterpret_cast<const char*>(line.Data()), line.Length());
        if (block.size() >= (1 << 20) || i + 1 == count) {
            DWORD written = 0;
            if (!WriteFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) return false;
            bytes += written;
            block.clear();
        }
    }
    return true;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

int TopRow(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
}

// Scrolls one step and paints what the list shows then; the time of both.
double ScrollAndPaint(HWND list, WPARAM code)
{
    const Clock::time_point start = Clock::now();
    SendMessageW(list, WM_VSCROLL, code, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return Milliseconds(start);
}

struct PageFigures {
    int pages = 0;
    double total = 0;
    double slowest = 0;
};

PageFigures ScrollThrough(HWND list, WPARAM code, int maxPages)
{
    PageFigures figures;
    for (int previous = -1; figures.pages < maxPages && TopRow(list) != previous; ++figures.pages) {
        previous = TopRow(list);
        const double ms = ScrollAndPaint(list, code);
        figures.total += ms;
        figures.slowest = std::max(figures.slowest, ms);
    }
    return figures;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int lines = argc > 1 ? _wtoi(argv[1]) : 100000;
    const DWORD maxItems = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : static_cast<DWORD>(lines);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);

    ScratchFolder folder;
    ULONGLONG bytes = 0;
    Clock::time_point start = Clock::now();
    if (!WriteLog(folder.Path(L"ActionLog.log"), lines, bytes)) {
        fwprintf(stderr, L"the log could not be written\n");
        return 1;
    }
    wprintf(L"log: %d lines, %.1f MB, written in %.0f ms; ActionLogMaxViewItems %lu\n", lines, bytes / 1048576.0,
            Milliseconds(start), maxItems);

    CStandInViewSite site;
    site.config.LogOutputFolder = folder.Path();
    site.config.ActionLogMaxViewItems = maxItems;
    site.nodeKind = 11;
    site.nodeId = kLogFolderId;

    // The reader alone, for where the fill's time goes.
    {
        CActionLogReaderNullFilter all;
        std::vector<CActionLogRecord> records;
        start = Clock::now();
        BeginRequestPhase("read the log");
        HRESULT hr = site.ReadActionLog(records, all);
        EndRequestPhase("read the log", records.size());
        wprintf(L"read alone: %zu records in %.0f ms (0x%08lX)\n", records.size(), Milliseconds(start),
                static_cast<unsigned long>(hr));
    }

    CFrameWnd frame;
    if (!frame.CreateFrame(L"GavelinActionLogBenchmark", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr,
                           nullptr)) {
        fwprintf(stderr, L"no frame\n");
        return 1;
    }
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 1100, 700, SWP_NOZORDER);
    CActionLogView view(site);
    if (!view.CreateListView(frame.m_hWnd, 59648, nullptr)) return 1;
    frame.SetActiveView(&view);
    ShowWindow(frame.m_hWnd, SW_SHOW);
    view.OnInitialUpdate();
    Pump();
    HWND list = view.m_hWnd;

    const double memoryBefore = CommittedMegabytes();
    start = Clock::now();
    BeginRequestPhase("fill the view");
    view.Refresh();
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EndRequestPhase("fill the view", view.GetRecords().size());
    const double fill = Milliseconds(start);
    const double memoryAfter = CommittedMegabytes();
    wprintf(L"fill (read, item count, first paint): %d rows in %.0f ms\n", view.List().GetRowCount(), fill);
    wprintf(L"memory: %.1f MB committed before, %.1f MB after (%.0f bytes per record); the records' own %.1f MB\n",
            memoryBefore, memoryAfter,
            (memoryAfter - memoryBefore) * 1048576.0 / std::max<size_t>(1, view.GetRecords().size()),
            RecordMegabytes(view.GetRecords()));

    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // What the list asks of the view for a page, without drawing: the texts and images of its cells.
    {
        const int pages = 100;
        std::vector<DWORD> ids;
        for (const auto& column : view.GetColumns()) ids.push_back(column.Id);
        size_t characters = 0;
        start = Clock::now();
        BeginRequestPhase("cell texts of a page");
        for (int row = 0; row < pages * perPage; ++row) {
            const CActionLogRecord& record = view.GetRecords()[row * 37 % view.GetRecords().size()];
            for (DWORD id : ids) characters += ActionLogCellText(record, id).size();
        }
        EndRequestPhase("cell texts of a page", pages);
        wprintf(L"cell texts of a page of %d rows, computed alone: %.2f ms a page (%zu characters)\n", perPage,
                Milliseconds(start) / pages, characters);
    }
    BeginRequestPhase("page down and paint");
    PageFigures down = ScrollThrough(list, SB_PAGEDOWN, 1000000);
    EndRequestPhase("page down and paint", down.pages);
    wprintf(L"page down to the end: %d pages of %d rows, %.2f ms a page, slowest %.2f ms, top row %d\n", down.pages,
            perPage, down.total / std::max(1, down.pages), down.slowest, TopRow(list));
    PageFigures up = ScrollThrough(list, SB_PAGEUP, 2000);
    wprintf(L"page up (2000 pages at most): %d pages, %.2f ms a page, slowest %.2f ms\n", up.pages,
            up.total / std::max(1, up.pages), up.slowest);
    // Where a page's time goes: the same pages without the double buffer, and with cells that have no text.
    SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, 0);
    PageFigures single = ScrollThrough(list, SB_PAGEDOWN, 500);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
    wprintf(L"page down without the double buffer (500 pages): %.2f ms a page, slowest %.2f ms\n",
            single.total / std::max(1, single.pages), single.slowest);
    PageFigures lines100;
    for (int i = 0; i < 100; ++i) {
        const double ms = ScrollAndPaint(list, SB_LINEDOWN);
        lines100.total += ms;
        lines100.slowest = std::max(lines100.slowest, ms);
    }
    wprintf(L"line down x100: %.2f ms a line, slowest %.2f ms\n", lines100.total / 100, lines100.slowest);
    start = Clock::now();
    SendMessageW(list, LVM_ENSUREVISIBLE, view.List().GetRowCount() / 2, FALSE);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    wprintf(L"jump to the middle and paint: %.2f ms\n", Milliseconds(start));
    start = Clock::now();
    const double bottom = ScrollAndPaint(list, SB_BOTTOM);
    const double top = ScrollAndPaint(list, SB_TOP);
    wprintf(L"jump to the bottom: %.2f ms, to the top: %.2f ms\n", bottom, top);

    start = Clock::now();
    SendMessageW(frame.m_hWnd, WM_COMMAND, ID_LOG_SELECT_ALL, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    wprintf(L"select all: %d rows in %.0f ms\n", view.List().GetSelectedCount(), Milliseconds(start));
    start = Clock::now();
    BeginRequestPhase("copied text of every row");
    const std::wstring text = view.GetSelectedRowsText();
    EndRequestPhase("copied text of every row", view.GetRecords().size());
    wprintf(L"copied text of every row: %.1f MB of text in %.0f ms\n", text.size() * 2 / 1048576.0,
            Milliseconds(start));
    start = Clock::now();
    const HRESULT copied = CopyTextToClipboard(frame.m_hWnd, text);
    wprintf(L"onto the clipboard (CF_TEXT and CF_UNICODETEXT): %.0f ms (0x%08lX)\n", Milliseconds(start),
            static_cast<unsigned long>(copied));

    site.nodeKind = HostListNodeAllHosts;
    start = Clock::now();
    view.Refresh();
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    wprintf(L"emptied for another node: %.0f ms, %.1f MB committed after\n", Milliseconds(start), CommittedMegabytes());
    frame.DestroyWindow();
    return 0;
}
