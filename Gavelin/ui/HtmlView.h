#pragma once
#include "MessageLoop.h"
#include "View.h"
#include "EventConnection.h"
#include "WebBrowserSite.h"

#include "base/ComPtr.h"

#include <exdisp.h>

#include <string>
#include <vector>

// A view that shows web pages: the platform's web browser control in place over the view's whole client area, with
// this view as its container (WebBrowserSite) and as the receiver of its events. Derived views override the event
// handlers; the defaults let every navigation go, ignore the status text and leave the document's UI as it is.
// When the control cannot be created the view stays empty and every browser operation fails with that result.
class CHtmlView : public CView, public CMessageFilter, protected CWebBrowserSiteOwner {
public:
    CHtmlView() = default;
    ~CHtmlView() override;

    bool CreateView(HWND parent, UINT id, DWORD style, CDocument* document) override;

    // What creating the browser control answered (S_OK once it is in place).
    HRESULT BrowserCreation() const { return m_creation; }
    // Null when there is no browser.
    IWebBrowser2* GetBrowser() const { return m_browser.Get(); }
    HRESULT Navigate2(const std::wstring& url);
    // A silent browser shows no script error boxes.
    HRESULT SetSilent(bool silent);
    // The browser's current document; null (and S_FALSE) while it has none.
    HRESULT GetHtmlDocument(ComPtr<IDispatch>& document) const;
    // Calls a function of the current page's script with text arguments, given in the order the function declares
    // them. Fails while no page with such a function is loaded.
    HRESULT CallScript(const std::wstring& name, const std::vector<std::wstring>& arguments);
    // TRUE when the object an event names is the browser itself (its top-level page), not a frame of the page.
    bool IsBrowser(IDispatch* frame) const;

    // Keys pressed in the browser go to the browser first (tab moves between links, arrows scroll).
    bool PreTranslateMessage(MSG& message) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The frame's status text (the first pane of its status bar); nothing when the view is not in a frame.
    void SetStatusText(const std::wstring& text);

    HWND GetSiteWindow() const override { return m_hWnd; }
    HRESULT OnGetHostInfo(DOCHOSTUIINFO& info) override;
    HRESULT OnShowContextMenu(DWORD menuId, const POINT& point) override;
    void OnBeforeNavigate2(IDispatch* frame, const std::wstring& url, bool& cancel) override;
    void OnStatusTextChange(const std::wstring& text) override;
    void OnDocumentComplete(IDispatch* frame, const std::wstring& url) override;

private:
    HRESULT CreateBrowser();
    void DestroyBrowser();
    void FitBrowser();

    HRESULT m_creation = E_PENDING;
    ComPtr<CWebBrowserSite> m_site;
    ComPtr<IOleObject> m_oleObject;
    ComPtr<IWebBrowser2> m_browser;
    CEventConnection m_events;
    bool m_filtering = false;
};
