#include "GuiApp.h"

#include "LastActivePopupSeam.h"
#include "MessageBoxSeam.h"
#include "base/ResourceString.h"

namespace {

CGuiApp* g_app = nullptr;

// Whether window is owner itself or owned by it, directly or through other owned windows.
bool IsOwnedBy(HWND window, HWND owner)
{
    for (HWND link = window; link; link = GetWindow(link, GW_OWNER)) {
        if (link == owner) return true;
    }
    return false;
}

}  // namespace

CGuiApp::CGuiApp()
{
    g_app = this;
}

CGuiApp::~CGuiApp()
{
    if (g_app == this) g_app = nullptr;
}

CGuiApp* CGuiApp::Get()
{
    return g_app;
}

std::wstring GetAppName()
{
    std::wstring name = LoadResourceString(IDS_AFX_APP_TITLE);
    return name.empty() ? std::wstring(L"Gavelin") : name;
}

HWND GetAppMainWindow()
{
    CGuiApp* app = CGuiApp::Get();
    if (!app || !IsWindow(app->m_mainWindow)) return nullptr;
    return app->m_mainWindow;
}

HWND GetDialogOwner(HWND parent)
{
    if (parent) return parent;
    HWND main = GetAppMainWindow();
    if (!main) return nullptr;
    return LastActivePopup(main);
}

HWND GetModalOwner(HWND parent)
{
    if (!parent) return GetDialogOwner(nullptr);
    HWND root = GetAncestor(parent, GA_ROOT);
    return root ? root : parent;
}

HWND GetAnswerBoxOwner(HWND window)
{
    HWND top = GetModalOwner(window);
    // An enabled window has no modal dialog over it: it is the one the user works in.
    if (!top || IsWindowEnabled(top)) return top;
    // Only an unowned window keeps its last active popup (an owned one, the host sheet under the main window, answers
    // itself), so the root of the owner chain is asked; its answer may be a window beside top rather than over it.
    HWND root = GetAncestor(top, GA_ROOTOWNER);
    HWND popup = LastActivePopup(root ? root : top);
    if (!popup || !IsWindowVisible(popup) || !IsOwnedBy(popup, top)) return top;
    return popup;
}

CModalOwnerHold::CModalOwnerHold(HWND owner) : m_owner(owner)
{
    if (!owner || !IsWindowEnabled(owner)) return;
    m_focus = GetFocus();
    m_disabled = EnableWindow(owner, FALSE) == FALSE;
}

void CModalOwnerHold::GiveBack(HWND modal)
{
    if (!m_owner) return;
    HWND owner = m_owner;
    m_owner = nullptr;
    if (m_disabled) EnableWindow(owner, TRUE);
    if (modal && GetActiveWindow() == modal) SetActiveWindow(owner);
    // No modal window took the focus (none could be made): it goes back to where it was.
    if (!GetFocus() && m_focus && IsWindow(m_focus) && GetActiveWindow() == GetAncestor(m_focus, GA_ROOT)) {
        SetFocus(m_focus);
    }
}

int AppMessageBox(HWND parent, const std::wstring& text, UINT type)
{
    return ShowMessageBox(GetModalOwner(parent), text, GetAppName(), type);
}

int AppMessageBox(HWND parent, UINT stringId, UINT type)
{
    return AppMessageBox(parent, LoadResourceString(stringId), type);
}

CWaitCursor::CWaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor()
{
    SetCursor(m_previous);
}
