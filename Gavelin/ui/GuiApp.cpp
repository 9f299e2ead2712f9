#include "GuiApp.h"

#include "MessageBoxSeam.h"
#include "base/ResourceString.h"

namespace {

CGuiApp* g_app = nullptr;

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
    return GetLastActivePopup(main);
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
    HWND popup = GetLastActivePopup(top);
    return popup && IsWindowVisible(popup) ? popup : top;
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
