/*
 * Maps each window handle to its CWindow object in one process-wide table under a lock, and sends
 * every message through StaticWindowProc. An object enters the table at WM_NCCREATE, from the
 * creation parameter that Create passes, or when SubclassControl swaps in StaticWindowProc. It
 * leaves the table at WM_NCDESTROY or in UnsubclassWindow. Dispatch first offers a parent's
 * notifications to the child's object, then calls the virtual WindowProc, and after the last
 * message restores a subclassed procedure, drops pending After calls and calls PostNcDestroy.
 * After builds one-shot callbacks on window timers whose procedure finds the object through the
 * same table.
 */
#include "Window.h"

#include "base/CriticalSection.h"

#include <unordered_map>

namespace {

// Every window of ours and its object. A table of our own rather than a window property: Wine removes a window's
// properties before its last message (WM_NCDESTROY), and that is where the object must still be found.
struct WindowTable {
    CriticalSection lock;
    std::unordered_map<HWND, CWindow*> objects;
};

WindowTable& Table()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static WindowTable table;
    return table;
}

}  // namespace

CWindow::~CWindow()
{
    // A subclassed window outlives the object with its own procedure back; only a window created
    // through this object is destroyed.
    if (!m_hWnd) return;
    if (m_previousProc) {
        UnsubclassWindow();
        return;
    }
    DestroyWindow();
}

CWindow* CWindow::FromHandle(HWND window)
{
    // A null handle answers null without taking the lock.
    if (!window) return nullptr;
    WindowTable& table = Table();
    ScopedLock lock(table.lock);
    auto found = table.objects.find(window);
    return found == table.objects.end() ? nullptr : found->second;
}

void CWindow::AttachObject(HWND window, CWindow* object)
{
    // The handle is on the object before the table entry exists, so a message that finds the entry
    // also finds the handle.
    object->m_hWnd = window;
    WindowTable& table = Table();
    ScopedLock lock(table.lock);
    table.objects[window] = object;
}

void CWindow::DetachObject(HWND window)
{
    WindowTable& table = Table();
    ScopedLock lock(table.lock);
    table.objects.erase(window);
}

ATOM CWindow::RegisterClass(const wchar_t* className, UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    WNDCLASSEXW wc = {sizeof(wc)};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // An existing class answers a nonzero value as success and keeps its own settings: the style,
    // cursor, brush and icon passed here are ignored.
    if (GetClassInfoExW(instance, className, &wc)) return static_cast<ATOM>(1);
    // Clears whatever the failed query may have written into wc.
    wc = {sizeof(wc)};
    wc.style = classStyle;
    wc.lpfnWndProc = StaticWindowProc;
    wc.hInstance = instance;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = className;
    return RegisterClassExW(&wc);
}

HWND CWindow::Create(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, const RECT& rect,
                     HWND parent, UINT id)
{
    // An object holds one window, so a second Create answers null.
    if (m_hWnd) return nullptr;
    // For a child window the menu argument carries the control id; a top-level window would read
    // it as a menu handle, so it gets null.
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    // Passing this as the creation parameter lets StaticWindowProc attach the object at
    // WM_NCCREATE. A rect of {10, 20, 110, 70} gives a 100 by 50 window at (10, 20).
    return CreateWindowExW(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, menuOrId, GetModuleHandleW(nullptr), this);
}

bool CWindow::SubclassControl(HWND window)
{
    // Refuses a null handle, an object that already has a window, and a window some object already
    // owns.
    if (!window || m_hWnd || FromHandle(window)) return false;
    // The entry is made before the procedure is swapped, so the first message through
    // StaticWindowProc finds the object.
    AttachObject(window, this);
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWindowProc)));
    // A zero previous procedure is taken as failure, and the attach is undone.
    if (!m_previousProc) {
        DetachObject(window);
        m_hWnd = nullptr;
        return false;
    }
    return true;
}

bool CWindow::CreateControl(const wchar_t* className, DWORD style, const RECT& rect, HWND parent, UINT id,
                            DWORD exStyle)
{
    if (m_hWnd) return false;
    // With no creation parameter the control is built under its system procedure, so its creation
    // messages never reach WindowProc.
    HWND control = CreateWindowExW(exStyle, className, L"", style, rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (!control) return false;
    // A control that cannot be taken over is destroyed rather than left without an object.
    if (!SubclassControl(control)) {
        ::DestroyWindow(control);
        return false;
    }
    return true;
}

HWND CWindow::UnsubclassWindow()
{
    HWND window = m_hWnd;
    if (!window || !m_previousProc) return nullptr;
    // The procedure is restored before the entry goes. Otherwise a message in between would reach
    // StaticWindowProc without an object and get DefWindowProc instead of the control's own
    // handling.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    DetachObject(window);
    m_previousProc = nullptr;
    m_hWnd = nullptr;
    return window;
}

void CWindow::DestroyWindow()
{
    HWND window = m_hWnd;
    if (!window) return;
    // A handle that is already dead, or now owned by another object, is only forgotten and not
    // destroyed.
    if (!IsWindow(window) || FromHandle(window) != this) {
        m_hWnd = nullptr;
        return;
    }
    // The last message forgets the window and may delete this object: nothing of it is touched afterwards.
    ::DestroyWindow(window);
}

UINT_PTR CWindow::After(DWORD milliseconds, std::function<void()> fn)
{
    if (!m_hWnd || !fn) return 0;
    UINT_PTR id = m_nextAfterId;
    // The timer calls its procedure from DispatchMessage, whichever loop pumps: no window procedure has to know it.
    if (!SetTimer(m_hWnd, id, milliseconds, AfterTimerProc)) return 0;
    // Ids climb from kFirstAfterId and wrap back to it instead of to 0, because 0 is the failure
    // answer. The id advances only after SetTimer succeeds.
    m_nextAfterId = id + 1 == 0 ? kFirstAfterId : id + 1;
    m_after[id] = std::move(fn);
    return id;
}

void CWindow::CancelAfter(UINT_PTR id)
{
    auto found = m_after.find(id);
    if (found == m_after.end()) return;
    // Without a handle the timers went with the window, and nothing is left to kill.
    if (m_hWnd) KillTimer(m_hWnd, id);
    m_after.erase(found);
}

void CALLBACK CWindow::AfterTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    // Window timers repeat, so the timer is killed first to make each call one-shot.
    KillTimer(window, id);
    CWindow* object = FromHandle(window);
    // A window with no object, or an id already cancelled, runs nothing.
    if (!object) return;
    auto found = object->m_after.find(id);
    if (found == object->m_after.end()) return;
    // Out of the table before it runs: the call may schedule others, cancel others or end the window.
    std::function<void()> fn = std::move(found->second);
    object->m_after.erase(found);
    try {
        fn();
    } catch (...) {
        // Nothing unwinds through the window manager.
    }
}

bool CWindow::OnReflectedMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

bool CWindow::ReflectToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND:
        child = reinterpret_cast<HWND>(lParam);  // null for menus and accelerators
        break;
    case WM_NOTIFY:
        // For WM_NOTIFY, lParam points to the sender's NMHDR.
        child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        if (wParam != 0) child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;  // 0: a menu item
        break;
    case WM_MEASUREITEM:
        // WM_MEASUREITEM carries no window handle, only the control id in wParam, which is looked
        // up among the parent's children.
        if (wParam != 0) child = GetDlgItem(parent, static_cast<int>(wParam));
        break;
    default:
        return false;
    }
    // A window's own message is not reflected back into itself.
    if (!child || child == parent) return false;
    CWindow* object = FromHandle(child);
    if (!object) return false;
    return object->OnReflectedMessage(message, wParam, lParam, result);
}

LRESULT CWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultProc(message, wParam, lParam);
}

LRESULT CWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window falls back to the procedure it had; any other window falls back to
    // DefWindowProc.
    if (m_previousProc) return CallWindowProcW(m_previousProc, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWindow::Dispatch(CWindow* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // When a child's object takes the message, the parent's WindowProc never sees it.
    if (ReflectToChild(window, message, wParam, lParam, result)) return result;
    result = object->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone: forget it before the object may delete itself.
        if (object->m_previousProc) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(object->m_previousProc));
            object->m_previousProc = nullptr;
        }
        DetachObject(window);
        object->m_hWnd = nullptr;
        object->m_after.clear();   // the window's timers went with it
        // PostNcDestroy comes last, after every member has been touched, because it may delete the
        // object.
        object->PostNcDestroy();
    }
    return result;
}

LRESULT CALLBACK CWindow::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindow* object = FromHandle(window);
    // Messages before WM_NCCREATE, such as WM_GETMINMAXINFO for top-level windows, find no object
    // and go to DefWindowProc.
    if (!object && message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The creation parameter is the object Create passed; windows created elsewhere give null
        // and stay without an object.
        object = static_cast<CWindow*>(create->lpCreateParams);
        if (object) AttachObject(window, object);
    }
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    try {
        return Dispatch(object, window, message, wParam, lParam);
    } catch (...) {
        // An exception must not unwind through the window manager; the message counts as not handled.
        return 0;
    }
}
