/*
 * Implements the main frame window. CreateFrame makes the window and then hooks the frame into the
 * thread's message loop as a key filter, for accelerators, and as an idle handler; the destructor
 * undoes this only if creation got that far. RecalcLayout measures each visible bar, passes the
 * sizes to LayoutFrame and places the bars and the active view; it runs on WM_SIZE, on each bar
 * toggle and on each view switch. Commands go through the four targets of GetCommandRoute, and the
 * frame itself answers its bars' ids by toggling them. Status text is taken from a command's
 * string, split at its newline into prompt and tip, while m_inMenu keeps a menu's prompt from
 * being overwritten.
 */
#include "FrameWnd.h"

#include "FrameLayout.h"
#include "GuiApp.h"
#include "StatusBar.h"
#include "Document.h"
#include "View.h"
#include "base/ResourceString.h"

#include <commctrl.h>

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (m_registered) {
        CMessageLoop::ForThread().RemoveFilter(this);
        CMessageLoop::ForThread().RemoveIdleHandler(this);
    }
    // The loop entries are removed first, so the loop no longer reaches this object while its
    // window is being destroyed.
    DestroyWindow();
}

bool CFrameWnd::CreateFrame(const wchar_t* className, const wchar_t* title, DWORD style, HMENU menu, HACCEL accelerators)
{
    RegisterClass(className, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                  LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)));
    m_accelerators = accelerators;
    // The creation parameter is the CWindow subobject of this frame, cast explicitly because the
    // class has several bases.
    HWND window = CreateWindowExW(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, menu, GetModuleHandleW(nullptr), static_cast<CWindow*>(this));
    // On failure no filter or idle handler is added and m_registered stays false, so the
    // destructor removes nothing.
    if (!window) return false;
    CMessageLoop::ForThread().AddFilter(this);
    CMessageLoop::ForThread().AddIdleHandler(this);
    m_registered = true;
    return true;
}

void CFrameWnd::AddBar(CControlBar* bar, UINT commandId)
{
    // Only the pointer is kept; the frame never deletes the bar.
    m_bars.push_back({bar, commandId});
}

void CFrameWnd::ShowControlBar(CControlBar* bar, bool show)
{
    // A bar whose window does not exist yet is ignored.
    if (!bar || !bar->m_hWnd) return;
    // SW_SHOWNOACTIVATE so that showing a bar does not take the activation.
    ShowWindow(bar->m_hWnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::RecalcLayout()
{
    if (!m_hWnd) return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    std::vector<BarSlot> slots;
    std::vector<CControlBar*> placed;
    for (const Bar& entry : m_bars) {
        // A hidden bar gets no slot and keeps its old position.
        if (!entry.bar->IsVisible()) continue;
        bool horizontal = entry.bar->m_side == BarSide::Top || entry.bar->m_side == BarSide::Bottom;
        SIZE size = entry.bar->CalcFixedLayout(TRUE, horizontal ? TRUE : FALSE);
        // The height of a top or bottom bar, the width of a side bar.
        slots.push_back({entry.bar->m_side, horizontal ? size.cy : size.cx});
        placed.push_back(entry.bar);
    }
    FrameLayoutResult layout = LayoutFrame(client, slots);
    // placed and slots are parallel, so layout.bars[i] belongs to placed[i].
    for (size_t i = 0; i < placed.size(); ++i) {
        const RECT& r = layout.bars[i];
        SetWindowPos(placed[i]->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_viewArea = layout.view;
    // Without a view window the area is only stored, for GetViewArea.
    if (m_activeView && m_activeView->m_hWnd) {
        SetWindowPos(m_activeView->m_hWnd, nullptr, m_viewArea.left, m_viewArea.top, m_viewArea.right - m_viewArea.left,
                     m_viewArea.bottom - m_viewArea.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

CView* CFrameWnd::SetActiveView(CView* view)
{
    CView* previous = m_activeView;
    // Setting the same view again moves nothing and leaves the focus alone.
    if (view == previous) return previous;
    // The keyboard goes with the view: a hidden view would keep it, or hand it to nobody. A focus elsewhere (the
    // folder tree being walked with the arrow keys) stays where it is.
    const bool viewHadFocus = previous && previous->m_hWnd && HasFocusWithin(previous->m_hWnd);
    m_activeView = view;
    // The layout comes first, so the new view appears already at its final place.
    RecalcLayout();
    if (view && view->m_hWnd) ShowWindow(view->m_hWnd, SW_SHOW);
    if (previous && previous->m_hWnd) ShowWindow(previous->m_hWnd, SW_HIDE);
    if (viewHadFocus) FocusActiveView();
    return previous;
}

bool CFrameWnd::HasFocusWithin(HWND window)
{
    HWND focus = GetFocus();
    // IsChild is true for any descendant, not only for direct children.
    return focus && (focus == window || IsChild(window, focus));
}

bool CFrameWnd::FocusActiveView()
{
    if (!m_activeView || !m_activeView->m_hWnd) return false;
    // A control inside the view that already has the focus keeps it; only a focus outside the view
    // is moved to the view window.
    if (!HasFocusWithin(m_activeView->m_hWnd)) SetFocus(m_activeView->m_hWnd);
    return true;
}

CommandRoute CFrameWnd::GetCommandRoute()
{
    return CommandRoute{static_cast<CCmdTarget*>(this), static_cast<CCmdTarget*>(m_activeView),
                        static_cast<CCmdTarget*>(m_document), static_cast<CCmdTarget*>(CGuiApp::Get())};
}

bool CFrameWnd::RouteCommand(UINT id)
{
    return ::RouteCommand(GetCommandRoute(), id);
}

bool CFrameWnd::OnCommand(UINT id)
{
    // Message-map handlers come first; the bar toggles answer only the ids that nothing else
    // handled.
    if (CCmdTarget::OnCommand(id)) return true;
    for (const Bar& entry : m_bars) {
        if (entry.commandId == id) {
            ShowControlBar(entry.bar, !entry.bar->IsVisible());
            return true;
        }
    }
    return false;
}

bool CFrameWnd::OnUpdateCommandUI(CCmdUI& ui)
{
    if (CCmdTarget::OnUpdateCommandUI(ui)) return true;
    for (const Bar& entry : m_bars) {
        if (entry.commandId == ui.m_nID) {
            ui.Enable(true);
            // The check mark follows the bar's visibility.
            ui.SetCheck(entry.bar->IsVisible() ? 1 : 0);
            return true;
        }
    }
    return false;
}

bool CFrameWnd::PreTranslateMessage(MSG& message)
{
    if (!m_hWnd || !m_accelerators) return false;
    // Only keyboard messages are translated.
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    // Keys aimed at other top-level windows, such as a dialog, are not translated with the frame's
    // table.
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd)) return false;
    return TranslateAcceleratorW(m_hWnd, m_accelerators, &message) != 0;
}

void CFrameWnd::OnIdle()
{
    // No update runs while the frame is hidden.
    if (!m_hWnd || !IsWindowVisible(m_hWnd)) return;
    CommandRoute route = GetCommandRoute();
    for (const Bar& entry : m_bars) {
        if (entry.bar->IsVisible()) entry.bar->OnUpdateCmdUI(route);
    }
}

std::wstring CFrameWnd::CommandPrompt(UINT id)
{
    std::wstring text = LoadResourceString(id);
    // "Open a file\nOpen" gives "Open a file"; a string without a newline is returned whole,
    // because find gives npos.
    return text.substr(0, text.find(L'\n'));
}

std::wstring CFrameWnd::CommandTip(UINT id)
{
    std::wstring text = LoadResourceString(id);
    size_t newline = text.find(L'\n');
    // The same string gives "Open"; a string without a newline gives no tip.
    return newline == std::wstring::npos ? std::wstring() : text.substr(newline + 1);
}

void CFrameWnd::SetMessageText(const std::wstring& text)
{
    if (m_statusBar && m_statusBar->m_hWnd) m_statusBar->SetPaneText(0, text);
}

void CFrameWnd::ShowIdleText()
{
    std::wstring text;
    // The active view's own text comes before the idle prompt.
    if (m_activeView && m_activeView->m_hWnd && m_activeView->GetStatusText(text)) {
        SetMessageText(text);
        return;
    }
    SetMessageText(LoadResourceString(IDS_AFX_IDLE_MESSAGE));
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        RecalcLayout();
        break;
    case WM_SETFOCUS:
        // The frame takes the focus when it is activated again (a dialog or box it owned closed, its caption was
        // clicked) and when the window that had it is hidden. Kept by the frame, the keyboard would reach no view: the
        // host list would show no highlighted row while its commands still act on the selected ones.
        if (FocusActiveView()) return 0;
        break;
    case WM_COMMAND:
        // Menus, accelerators and toolbar buttons; a control's own notifications were offered to its object first.
        if (lParam == 0 || HIWORD(wParam) == BN_CLICKED) {
            // Commands that nobody handles fall through to the default processing.
            if (RouteCommand(LOWORD(wParam))) return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        // A nonzero HIWORD marks the window menu, which gets no update.
        if (!HIWORD(lParam)) UpdateMenuCommandUI(reinterpret_cast<HMENU>(wParam), GetCommandRoute());
        return 0;
    case WM_MENUSELECT: {
        UINT id = LOWORD(wParam), flags = HIWORD(wParam);
        // Flags 0xFFFF with no menu handle mean the menu has closed.
        m_inMenu = !(flags == 0xFFFF && lParam == 0);
        if (!m_inMenu) {
            ShowIdleText();
        } else if (!(flags & (MF_POPUP | MF_SEPARATOR)) && id != 0) {
            SetMessageText(CommandPrompt(id));
        } else {
            SetMessageText(std::wstring());
        }
        return 0;
    }
    case WM_SETMESSAGESTRING:
        // A menu's prompt stays while the menu is open.
        if (m_inMenu) return 0;
        if (wParam == IDS_AFX_IDLE_MESSAGE) {
            ShowIdleText();
        } else {
            SetMessageText(CommandPrompt(static_cast<UINT>(wParam)));
        }
        return 0;
    case WM_EXITMENULOOP:
        m_inMenu = false;
        // Leaving the menu loop brings the idle text back.
        ShowIdleText();
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TBN_HOTITEMCHANGE) {
            // Fly-by help: the prompt of the toolbar button under the mouse, the idle prompt when it leaves.
            auto* hot = reinterpret_cast<const NMTBHOTITEM*>(lParam);
            if (!m_inMenu) {
                // The mouse leaving the toolbar, or no button under it, counts as leaving.
                bool leaving = (hot->dwFlags & HICF_LEAVING) || hot->idNew == 0;
                if (leaving) {
                    ShowIdleText();
                } else {
                    SetMessageText(CommandPrompt(hot->idNew));
                }
            }
            return 0;
        }
        if (header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // The tip lives in the frame until the next request.
            static thread_local std::wstring tip;
            tip = CommandTip(static_cast<UINT>(header->idFrom));
            info->lpszText = tip.data();
            // With no instance handle, lpszText is read as text rather than as a resource id.
            info->hinst = nullptr;
            return 0;
        }
        break;
    }
    case WM_DESTROY:
        // Only the application's main window ends the message loop; closing any other frame does
        // not.
        if (CGuiApp* app = CGuiApp::Get(); app && app->m_mainWindow == m_hWnd) PostQuitMessage(0);
        break;
    default:
        break;
    }
    // Every message, the handled WM_SIZE and WM_SETFOCUS included, then reaches CWindow.
    return CWindow::WindowProc(message, wParam, lParam);
}
