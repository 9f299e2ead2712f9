#include "GavelinHtmlView.h"

#include "StartPageRules.h"
#include "config/AppConfig.h"
#include "dialogs/ErrorMessageBox.h"
#include "res/Resource.h"
#include "ui/CommandTable.h"
#include "ui/FrameWnd.h"

namespace {

// The news could not be asked of the page.
constexpr UINT kNewsRefreshFailed = 13002;

std::wstring WindowClassName(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace

CGavelinHtmlView::CGavelinHtmlView(const CAppConfig& settings) : m_settings(settings) {}

const CCommandTableBase* CGavelinHtmlView::GetCommandTable() const
{
    using V = CGavelinHtmlView;
    static const CCommandTable<V> table = {
        {ID_NEWS_REFRESH, &V::OnRefreshNews},
        {ID_VIEW_REFRESH, &V::OnRefreshNews},
    };
    return &table;
}

void CGavelinHtmlView::OnInitialUpdate()
{
    if (m_navigated) return;
    CHtmlView::OnInitialUpdate();
    // Script errors of the page are not the user's business.
    SetSilent(true);
    Navigate2(kStartPageUrl);
    m_navigated = true;
}

void CGavelinHtmlView::RefreshNews()
{
    // Before the page has loaded its script cannot be asked; the page's load asks it anyway (OnDocumentComplete).
    if (!m_documentComplete) return;
    HRESULT hr = CallScript(kNewsFunction, NewsArguments(m_settings));
    if (FAILED(hr)) ShowErrorMessage(GetAncestor(m_hWnd, GA_ROOT), kNewsRefreshFailed, hr);
}

HRESULT CGavelinHtmlView::OnGetHostInfo(DOCHOSTUIINFO& info)
{
    info.dwFlags = kStartPageHostFlags;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT CGavelinHtmlView::OnShowContextMenu(DWORD, const POINT&)
{
    // Nor from the keyboard: the browser's own menu (back, view source, ...) has no place on this page.
    return S_OK;
}

void CGavelinHtmlView::OnBeforeNavigate2(IDispatch* frame, const std::wstring& url, bool& cancel)
{
    std::wstring name;
    if (ParseAppLink(url, name)) {
        cancel = true;
        OnAppLink(name);
        return;
    }
    // Another page is on its way: until it has loaded there is no script to call.
    if (IsBrowser(frame)) m_documentComplete = false;
}

void CGavelinHtmlView::OnAppLink(const std::wstring& name)
{
    const UINT command = FindAppCommand(name);
    if (command == 0) return;
    PostMessageW(GetParent(m_hWnd), WM_COMMAND, command, 0);
}

void CGavelinHtmlView::OnStatusTextChange(const std::wstring& text)
{
    const UINT command = StatusTextCommand(text);
    SetStatusText(command ? CFrameWnd::CommandTip(command) : std::wstring());
}

void CGavelinHtmlView::OnDocumentComplete(IDispatch* frame, const std::wstring&)
{
    // Frames of the page complete too; only the page itself counts.
    if (!IsBrowser(frame)) return;
    m_documentComplete = true;
    if (m_settings.ShowNews) RefreshNews();
}

bool CGavelinHtmlView::PreTranslateMessage(MSG& message)
{
    if (message.hwnd && IsChild(m_hWnd, message.hwnd)) {
        switch (BrowserMouseActionFor(message.message, WindowClassName(message.hwnd))) {
        case BrowserMouseAction::ForwardAsContextMenu:
            SendMessageW(GetParent(m_hWnd), WM_CONTEXTMENU, message.wParam, message.lParam);
            return true;
        case BrowserMouseAction::Consume:
            return true;
        case BrowserMouseAction::Pass:
            break;
        }
    }
    return CHtmlView::PreTranslateMessage(message);
}
