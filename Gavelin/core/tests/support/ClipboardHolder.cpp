/*
 * Lets tests use the clipboard one at a time, and lets a test act as another program that holds
 * it. ClipboardTurn takes a named mutex and keeps it for as long as the object lives.
 * ClipboardHolder starts a thread that waits on manual-reset events. m_take makes the thread open
 * the clipboard from its own message-only window. m_tried tells the asking thread that the attempt
 * is over. m_release makes the thread close the clipboard and end. With AtNextChange, a clipboard
 * viewer window owned by the constructing thread calls Take when a change is reported; Release
 * takes the viewer out of the chain before waking the thread, and the destructor calls Release.
 */
#include "ClipboardHolder.h"

namespace {

const wchar_t kViewerClass[] = L"GavelinTestClipboardViewer";
const wchar_t kTurnMutex[] = L"Local\\GavelinTestClipboardTurn";
constexpr DWORD kTurnWaitMs = 60000;
// A clipboard that cannot be had within this shows as a holder that does not hold.
constexpr DWORD kTakeWaitMs = 5000;

}  // namespace

ClipboardTurn::ClipboardTurn() : m_mutex(CreateMutexW(nullptr, FALSE, kTurnMutex))
{
    // A test that ended while it had the turn left it abandoned: it is free all the same.
    const DWORD waited = m_mutex ? WaitForSingleObject(m_mutex, kTurnWaitMs) : WAIT_FAILED;
    // A timeout, or a mutex that could not be created (which gives WAIT_FAILED), leaves m_taken
    // false, so the destructor releases only a mutex that this object owns.
    m_taken = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

ClipboardTurn::~ClipboardTurn()
{
    if (m_taken) ReleaseMutex(m_mutex);
    if (m_mutex) CloseHandle(m_mutex);
}

ClipboardHolder::ClipboardHolder(When when)
    : m_take(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_tried(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // The thread starts in both modes and blocks in Hold. In AtNextChange mode it may never be
    // asked to take the clipboard, and Release then ends it through m_release without the
    // clipboard ever being opened.
    m_thread = std::thread([this] { Hold(); });
    if (when == When::Now) {
        Take();
        return;
    }
    WNDCLASSW viewerClass = {};
    viewerClass.lpfnWndProc = ViewerProc;
    viewerClass.hInstance = GetModuleHandleW(nullptr);
    viewerClass.lpszClassName = kViewerClass;
    RegisterClassW(&viewerClass);
    m_viewer = CreateWindowExW(0, kViewerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    SetWindowLongPtrW(m_viewer, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A new viewer is told once at once, of no change.
    m_nextViewer = SetClipboardViewer(m_viewer);
    // m_armed becomes true only after SetClipboardViewer returns, so the notice sent while the
    // viewer joins the chain never calls Take; only a later change does.
    m_armed = true;
}

ClipboardHolder::~ClipboardHolder()
{
    Release();
    for (HANDLE event : {m_take, m_tried, m_release}) CloseHandle(event);
}

void ClipboardHolder::Release()
{
    if (m_viewer) {
        ChangeClipboardChain(m_viewer, m_nextViewer);
        DestroyWindow(m_viewer);
        m_viewer = nullptr;
    }
    SetEvent(m_release);
    if (m_thread.joinable()) m_thread.join();
}

void ClipboardHolder::Take()
{
    SetEvent(m_take);
    WaitForSingleObject(m_tried, kTakeWaitMs);
}

void ClipboardHolder::Hold()
{
    HANDLE wake[] = {m_take, m_release};
    // Any result other than m_take being signalled ends the thread without touching the clipboard,
    // whether m_release came first or the wait failed.
    if (WaitForMultipleObjects(2, wake, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    HWND window =
        CreateWindowExW(0, L"STATIC", L"clipboard tool", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window && OpenClipboard(window)) {
        m_holding = true;
        // m_tried is set while the clipboard is held, so Take returns as soon as it is open; the
        // second SetEvent below also covers the path where opening failed.
        SetEvent(m_tried);
        WaitForSingleObject(m_release, INFINITE);
        CloseClipboard();
        m_holding = false;
    }
    SetEvent(m_tried);
    if (window) DestroyWindow(window);
}

LRESULT CALLBACK ClipboardHolder::ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* holder = reinterpret_cast<ClipboardHolder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!holder) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_DRAWCLIPBOARD:
        if (holder->m_nextViewer) SendMessageW(holder->m_nextViewer, message, wParam, lParam);
        if (holder->m_armed) holder->Take();
        return 0;
    case WM_CHANGECBCHAIN:
        // The chain of viewers is kept by its members.
        if (reinterpret_cast<HWND>(wParam) == holder->m_nextViewer) {
            holder->m_nextViewer = reinterpret_cast<HWND>(lParam);
        } else if (holder->m_nextViewer) {
            SendMessageW(holder->m_nextViewer, message, wParam, lParam);
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
