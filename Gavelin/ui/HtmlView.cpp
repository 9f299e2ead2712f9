/*
 * Hosts the platform's WebBrowser control inside a child view window. CreateView makes the window,
 * registers the view with the thread's message loop as a key filter and then builds the browser: a
 * site object serving as client site and event sink, the OLE object, its IWebBrowser2 interface,
 * an event connection, and in-place activation over the client area. Any failure is kept in
 * m_creation and the partial browser is torn down, so later calls return that error instead of
 * acting. Teardown runs from WM_DESTROY and again from the destructor, and DestroyBrowser resets
 * every pointer it releases.
 */
#include "HtmlView.h"

#include "FrameWnd.h"

#include "base/ScopedBstr.h"
#include "base/ScopedVariant.h"

#include <mshtml.h>

namespace {

const wchar_t kHtmlViewClass[] = L"GavelinHtmlView";

}  // namespace

CHtmlView::~CHtmlView()
{
    // The browser goes with the window, while this object's handling of WM_DESTROY still runs.
    DestroyWindow();
    // Normally already false here, since WM_DESTROY cleared it; it stays set only if the window
    // was never destroyed.
    if (m_filtering) CMessageLoop::ForThread().RemoveFilter(this);
    // Also releases a browser when the window was gone before this point.
    DestroyBrowser();
}

bool CHtmlView::CreateView(HWND parent, UINT id, DWORD style, CDocument* document)
{
    m_document = document;
    RegisterClass(kHtmlViewClass, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    RECT rect = {};
    // The empty rectangle is corrected when the frame places the view as its active view.
    if (!Create(kHtmlViewClass, L"", style | WS_CHILD | WS_CLIPCHILDREN, 0, rect, parent, id)) return false;
    CMessageLoop::ForThread().AddFilter(this);
    m_filtering = true;
    // A view without its browser still works as a window: it stays empty, and the program goes on.
    m_creation = CreateBrowser();
    // The view still reports success; m_creation keeps the reason for later calls.
    if (FAILED(m_creation)) DestroyBrowser();
    return true;
}

HRESULT CHtmlView::CreateBrowser()
{
    CWebBrowserSite* site = CWebBrowserSite::Create(this);
    if (!site) return E_OUTOFMEMORY;
    m_site.Attach(site);
    HRESULT hr = m_oleObject.CreateInstance(CLSID_WebBrowser, IID_IOleObject);
    if (FAILED(hr)) return hr;
    // The client site is set before anything else asks the object for its interfaces.
    hr = m_oleObject->SetClientSite(static_cast<IOleClientSite*>(m_site.Get()));
    if (FAILED(hr)) return hr;
    hr = m_oleObject.QueryInterface(IID_IWebBrowser2, m_browser);
    if (FAILED(hr)) return hr;
    // The site also receives the browser's DWebBrowserEvents2.
    hr = m_events.Connect(m_browser.Get(), DIID_DWebBrowserEvents2, static_cast<IDispatch*>(m_site.Get()));
    if (FAILED(hr)) return hr;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // Activated in place over the current client area; later sizes reach the browser through
    // FitBrowser.
    return m_oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_site.Get()), 0,
                               m_hWnd, &client);
}

void CHtmlView::DestroyBrowser()
{
    // Events that the browser still sends while it closes reach nobody.
    if (m_site) m_site->Detach();
    m_events.Disconnect();
    if (m_oleObject) {
        ComPtr<IOleInPlaceObject> inPlace;
        // Deactivated in place before Close.
        if (SUCCEEDED(m_oleObject.QueryInterface(IID_IOleInPlaceObject, inPlace))) inPlace->InPlaceDeactivate();
        m_oleObject->Close(OLECLOSE_NOSAVE);
        // Clearing the client site leaves the object holding no reference to the site.
        m_oleObject->SetClientSite(nullptr);
    }
    // Released in the order browser, object, site.
    m_browser.Reset();
    m_oleObject.Reset();
    m_site.Reset();
}

void CHtmlView::FitBrowser()
{
    if (!m_oleObject) return;
    ComPtr<IOleInPlaceObject> inPlace;
    if (FAILED(m_oleObject.QueryInterface(IID_IOleInPlaceObject, inPlace))) return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // Both the position and the clip rectangle are the whole client area.
    inPlace->SetObjectRects(&client, &client);
}

HRESULT CHtmlView::Navigate2(const std::wstring& url)
{
    // A failed creation returns its own error; otherwise, with no browser, the result is
    // E_UNEXPECTED.
    if (!m_browser) return FAILED(m_creation) ? m_creation : E_UNEXPECTED;
    VARIANT target = {};
    target.vt = VT_BSTR;
    ScopedBstr text(url);
    if (text.IsNull()) return E_OUTOFMEMORY;
    target.bstrVal = text.Get();  // borrowed: text owns it
    // Empty VARIANTs pass no flags, target frame, post data or headers.
    VARIANT empty = {};
    return m_browser->Navigate2(&target, &empty, &empty, &empty, &empty);
}

HRESULT CHtmlView::SetSilent(bool silent)
{
    if (!m_browser) return FAILED(m_creation) ? m_creation : E_UNEXPECTED;
    return m_browser->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CHtmlView::GetHtmlDocument(ComPtr<IDispatch>& document) const
{
    document.Reset();
    if (!m_browser) return FAILED(m_creation) ? m_creation : E_UNEXPECTED;
    HRESULT hr = m_browser->get_Document(document.Receive());
    if (FAILED(hr)) return hr;
    // S_FALSE with a null document means nothing is loaded yet, which CallScript turns into
    // E_PENDING.
    return document ? S_OK : S_FALSE;
}

HRESULT CHtmlView::CallScript(const std::wstring& name, const std::vector<std::wstring>& arguments)
{
    ComPtr<IDispatch> document;
    HRESULT hr = GetHtmlDocument(document);
    if (FAILED(hr)) return hr;
    if (!document) return E_PENDING;  // nothing loaded yet
    ComPtr<IHTMLDocument> html;
    hr = document.QueryInterface(IID_IHTMLDocument, html);
    if (FAILED(hr)) return hr;
    ComPtr<IDispatch> script;
    hr = html->get_Script(script.Receive());
    if (FAILED(hr)) return hr;
    if (!script) return E_NOINTERFACE;
    ScopedBstr functionName(name);
    if (functionName.IsNull()) return E_OUTOFMEMORY;
    BSTR names[] = {functionName.Get()};
    DISPID id = DISPID_UNKNOWN;
    // Looks the function up by name on the page's script object.
    hr = script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    // IDispatch takes the arguments last first.
    std::vector<ScopedBstr> texts;
    texts.reserve(arguments.size());
    std::vector<VARIANT> values(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) {
        // For the arguments a, b, c, values[0] is c and values[2] is a.
        texts.emplace_back(arguments[arguments.size() - 1 - i]);
        if (texts.back().IsNull()) return E_OUTOFMEMORY;
        values[i].vt = VT_BSTR;
        values[i].bstrVal = texts.back().Get();  // borrowed: texts owns them
    }
    // No named arguments are passed.
    DISPPARAMS params = {values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    // The function's return value is discarded and freed by ScopedVariant.
    ScopedVariant result;
    return script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.Receive(), nullptr,
                          nullptr);
}

bool CHtmlView::IsBrowser(IDispatch* frame) const
{
    if (!frame || !m_browser) return false;
    ComPtr<IUnknown> mine, theirs;
    if (FAILED(m_browser.QueryInterface(IID_IUnknown, mine))) return false;
    if (FAILED(frame->QueryInterface(IID_IUnknown, theirs.ReceiveVoid()))) return false;
    // Under COM identity, two interfaces belong to the same object exactly when their IUnknown
    // pointers are equal, which tells the top browser apart from a frame inside the page.
    return mine.Get() == theirs.Get();
}

bool CHtmlView::PreTranslateMessage(MSG& message)
{
    if (!m_oleObject || message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    // Only keys aimed at windows inside the view, which belong to the browser, are offered to it.
    if (!message.hwnd || !IsChild(m_hWnd, message.hwnd)) return false;
    ComPtr<IOleInPlaceActiveObject> active;
    if (FAILED(m_oleObject.QueryInterface(IID_IOleInPlaceActiveObject, active))) return false;
    // S_OK means the browser consumed the key; anything else leaves it to normal dispatch.
    return active->TranslateAccelerator(&message) == S_OK;
}

void CHtmlView::SetStatusText(const std::wstring& text)
{
    // The text reaches the status bar only when the parent is a CFrameWnd; otherwise it is
    // dropped.
    auto* frame = dynamic_cast<CFrameWnd*>(CWindow::FromHandle(GetParent(m_hWnd)));
    if (frame) frame->SetMessageText(text);
}

HRESULT CHtmlView::OnGetHostInfo(DOCHOSTUIINFO& info)
{
    info.dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT CHtmlView::OnShowContextMenu(DWORD, const POINT&)
{
    // S_FALSE lets the browser show its own context menu.
    return S_FALSE;
}

// These hooks do nothing by default.
void CHtmlView::OnBeforeNavigate2(IDispatch*, const std::wstring&, bool&) {}

void CHtmlView::OnStatusTextChange(const std::wstring&) {}

void CHtmlView::OnDocumentComplete(IDispatch*, const std::wstring&) {}

LRESULT CHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        FitBrowser();
        return 0;
    case WM_ERASEBKGND:
        // The browser paints everything; only a view without one clears its area.
        if (m_oleObject) return 1;
        break;
    case WM_COMMAND:
        // A command the frame sends to the view itself (a refresh after a tree selection or new settings).
        if (lParam == 0 && OnCommand(LOWORD(wParam))) return 0;
        break;
    case WM_DESTROY:
        if (m_filtering) CMessageLoop::ForThread().RemoveFilter(this);
        m_filtering = false;
        // The browser is torn down while its host window still exists.
        DestroyBrowser();
        break;
    default:
        break;
    }
    return CView::WindowProc(message, wParam, lParam);
}
