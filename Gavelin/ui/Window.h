#pragma once
#include <windows.h>

#include <functional>
#include <map>

// One object per window. Frames, views, bars, subclassed controls and dialogs all find their object through the same
// table, so that a parent can hand a child's notifications to the child's object first (reflection).
class CWindow {
public:
    CWindow() = default;
    // A window still alive is destroyed (created here) or given back its own procedure (subclassed).
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // The object of a window, or null for a window that has none.
    static CWindow* FromHandle(HWND window);

    // Registers a window class whose procedure is ours; registering it again is harmless.
    static ATOM RegisterClass(const wchar_t* className, UINT classStyle, HCURSOR cursor, HBRUSH background,
                              HICON icon = nullptr);
    // Creates a window of a class registered with RegisterClass.
    HWND Create(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, const RECT& rect,
                HWND parent, UINT id);
    // Takes over an existing window (a control from a dialog template): its messages pass through WindowProc first.
    // (Not named SubclassWindow: windowsx.h has a macro of that name.)
    bool SubclassControl(HWND window);
    bool SubclassDlgItem(UINT id, HWND dialog) { return SubclassControl(GetDlgItem(dialog, id)); }
    // Creates a control of a system class (a list view, an edit, a bar) and takes it over; a control that cannot be
    // taken over is destroyed again. Every control of ours is made this way.
    bool CreateControl(const wchar_t* className, DWORD style, const RECT& rect, HWND parent, UINT id,
                       DWORD exStyle = 0);
    // Gives the window its own procedure back and forgets it.
    HWND UnsubclassWindow();
    void DestroyWindow();

    HWND GetHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Messages of a child window (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM) that its parent received.
    // TRUE takes the message; the parent's own handling is skipped and result is answered.
    virtual bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Offers a parent's message to the object of the child it concerns; used by every window and dialog procedure.
    static bool ReflectToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Runs fn once on this window's thread when about `milliseconds` have passed, from the thread's message loop (or
    // a modal one): a window waits without holding its thread. Answers an id for CancelAfter; 0 when the window has
    // no handle or no timer is left, and fn never runs. Calls still pending when the window goes are dropped.
    UINT_PTR After(DWORD milliseconds, std::function<void()> fn);
    void CancelAfter(UINT_PTR id);
    // The timer ids of After; a window's own SetTimer ids stay below.
    static constexpr UINT_PTR kFirstAfterId = 0xA000;

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The handling the window would have had without us (the subclassed procedure or DefWindowProc).
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the last message; a window that owns itself deletes itself here.
    virtual void PostNcDestroy() {}

    static void AttachObject(HWND window, CWindow* object);
    static void DetachObject(HWND window);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT Dispatch(CWindow* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK AfterTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

    WNDPROC m_previousProc = nullptr;  // set while subclassed
    std::map<UINT_PTR, std::function<void()>> m_after;
    UINT_PTR m_nextAfterId = kFirstAfterId;
};
