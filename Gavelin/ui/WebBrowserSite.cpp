#include "WebBrowserSite.h"

#include <exdispid.h>

#include <new>

namespace {

// Event argument `index` as the browser passed it; null when it passed fewer.
const VARIANT* PassedArgument(const DISPPARAMS& params, UINT index)
{
    return params.rgvarg && index < params.cArgs ? &params.rgvarg[index] : nullptr;
}

// Where event argument `index` keeps its value of type `type`: in the variant itself or behind the reference the
// browser passed it by, after a reference to a variant. Null when it is missing, of another type or a null reference.
template <typename T>
const T* ArgumentValue(const DISPPARAMS& params, UINT index, VARTYPE type)
{
    const VARIANT* value = PassedArgument(params, index);
    if (value && value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal) value = value->pvarVal;
    if (!value) return nullptr;
    if (value->vt == (VT_BYREF | type)) return static_cast<const T*>(value->byref);
    // A variant keeps its value where it keeps a reference.
    if (value->vt == type) return reinterpret_cast<const T*>(&value->byref);
    return nullptr;
}

std::wstring ArgumentText(const DISPPARAMS& params, UINT index)
{
    const BSTR* text = ArgumentValue<BSTR>(params, index, VT_BSTR);
    return text && *text ? std::wstring(*text, SysStringLen(*text)) : std::wstring();
}

IDispatch* ArgumentDispatch(const DISPPARAMS& params, UINT index)
{
    IDispatch* const* object = ArgumentValue<IDispatch*>(params, index, VT_DISPATCH);
    return object ? *object : nullptr;
}

// The cancel flag of BeforeNavigate2, written back through the browser's own reference; null when it gave none.
VARIANT_BOOL* ArgumentBoolReference(const DISPPARAMS& params, UINT index)
{
    const VARIANT* flag = PassedArgument(params, index);
    return flag && flag->vt == (VT_BYREF | VT_BOOL) ? flag->pboolVal : nullptr;
}

}  // namespace

CWebBrowserSite* CWebBrowserSite::Create(CWebBrowserSiteOwner* owner)
{
    return new (std::nothrow) CWebBrowserSite(owner);
}

HWND CWebBrowserSite::SiteWindow() const
{
    return m_owner ? m_owner->GetSiteWindow() : nullptr;
}

// Every call that hands the browser's requests and events to the owner: a detached site answers `otherwise`, and
// nothing the owner throws may reach the browser, which calls us on the window's thread.
template <typename Call>
HRESULT CWebBrowserSite::CallOwner(HRESULT otherwise, Call call)
{
    if (!m_owner) return otherwise;
    try {
        return call(*m_owner);
    } catch (...) {
        return otherwise;
    }
}

HRESULT CWebBrowserSite::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
        *object = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
        *object = static_cast<IOleInPlaceFrame*>(this);
    } else if (iid == IID_IDocHostUIHandler) {
        *object = static_cast<IDocHostUIHandler*>(this);
    } else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
        *object = static_cast<IDispatch*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CWebBrowserSite::AddRef()
{
    return InterlockedIncrement(&m_references);
}

ULONG CWebBrowserSite::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return left;
}

HRESULT CWebBrowserSite::SaveObject()
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::GetContainer(IOleContainer** container)
{
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT CWebBrowserSite::ShowObject()
{
    return S_OK;
}

HRESULT CWebBrowserSite::OnShowWindow(WINBOOL)
{
    return S_OK;
}

HRESULT CWebBrowserSite::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::GetWindow(HWND* window)
{
    if (!window) return E_POINTER;
    *window = SiteWindow();
    return *window ? S_OK : E_FAIL;
}

HRESULT CWebBrowserSite::ContextSensitiveHelp(WINBOOL)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::CanInPlaceActivate()
{
    return SiteWindow() ? S_OK : S_FALSE;
}

HRESULT CWebBrowserSite::OnInPlaceActivate()
{
    return S_OK;
}

HRESULT CWebBrowserSite::OnUIActivate()
{
    return S_OK;
}

HRESULT CWebBrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                          RECT* clip, OLEINPLACEFRAMEINFO* frameInfo)
{
    if (!frame || !document || !position || !clip || !frameInfo) return E_POINTER;
    HWND window = SiteWindow();
    if (!window) return E_FAIL;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;  // the frame is the only UI window: the browser puts no tools around its document
    GetClientRect(window, position);
    *clip = *position;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = GetAncestor(window, GA_ROOT);
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

HRESULT CWebBrowserSite::Scroll(SIZE)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::OnUIDeactivate(WINBOOL)
{
    return S_OK;
}

HRESULT CWebBrowserSite::OnInPlaceDeactivate()
{
    return S_OK;
}

HRESULT CWebBrowserSite::DiscardUndoState()
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::DeactivateAndUndo()
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::OnPosRectChange(LPCRECT)
{
    // The host decides the browser's rectangle (the whole client area of its window) and sets it on every resize.
    return S_OK;
}

HRESULT CWebBrowserSite::GetBorder(LPRECT)
{
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT CWebBrowserSite::RequestBorderSpace(LPCBORDERWIDTHS)
{
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT CWebBrowserSite::SetBorderSpace(LPCBORDERWIDTHS)
{
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT CWebBrowserSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR)
{
    return S_OK;
}

HRESULT CWebBrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::SetMenu(HMENU, HOLEMENU, HWND)
{
    return S_OK;
}

HRESULT CWebBrowserSite::RemoveMenus(HMENU)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::SetStatusText(LPCOLESTR)
{
    // The status text comes through the StatusTextChange event.
    return S_OK;
}

HRESULT CWebBrowserSite::EnableModeless(WINBOOL)
{
    return S_OK;
}

HRESULT CWebBrowserSite::TranslateAccelerator(LPMSG, WORD)
{
    return S_FALSE;
}

HRESULT CWebBrowserSite::ShowContextMenu(DWORD menuId, POINT* point, IUnknown*, IDispatch*)
{
    const POINT at = point ? *point : POINT{};
    return CallOwner(S_FALSE, [&](CWebBrowserSiteOwner& owner) { return owner.OnShowContextMenu(menuId, at); });
}

HRESULT CWebBrowserSite::GetHostInfo(DOCHOSTUIINFO* info)
{
    if (!info) return E_POINTER;
    return CallOwner(E_FAIL, [&](CWebBrowserSiteOwner& owner) { return owner.OnGetHostInfo(*info); });
}

HRESULT CWebBrowserSite::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                IOleInPlaceUIWindow*)
{
    return S_FALSE;
}

HRESULT CWebBrowserSite::HideUI()
{
    return S_OK;
}

HRESULT CWebBrowserSite::UpdateUI()
{
    return S_OK;
}

HRESULT CWebBrowserSite::OnDocWindowActivate(WINBOOL)
{
    return S_OK;
}

HRESULT CWebBrowserSite::OnFrameWindowActivate(WINBOOL)
{
    return S_OK;
}

HRESULT CWebBrowserSite::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL)
{
    return S_OK;
}

HRESULT CWebBrowserSite::TranslateAccelerator(LPMSG, const GUID*, DWORD)
{
    return S_FALSE;
}

HRESULT CWebBrowserSite::GetOptionKeyPath(LPOLESTR* key, DWORD)
{
    if (key) *key = nullptr;
    return S_FALSE;
}

HRESULT CWebBrowserSite::GetDropTarget(IDropTarget*, IDropTarget** replacement)
{
    if (replacement) *replacement = nullptr;
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::GetExternal(IDispatch** external)
{
    // The page's scripts get no object of the program.
    if (external) *external = nullptr;
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* out)
{
    if (out) *out = nullptr;
    return S_FALSE;
}

HRESULT CWebBrowserSite::FilterDataObject(IDataObject*, IDataObject** replacement)
{
    if (replacement) *replacement = nullptr;
    return S_FALSE;
}

HRESULT CWebBrowserSite::GetTypeInfoCount(UINT* count)
{
    if (count) *count = 0;
    return S_OK;
}

HRESULT CWebBrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    if (!params) return E_INVALIDARG;
    CallOwner(S_OK, [&](CWebBrowserSiteOwner& owner) {
        OnBrowserEvent(owner, id, *params);
        return S_OK;
    });
    return S_OK;
}

void CWebBrowserSite::OnBrowserEvent(CWebBrowserSiteOwner& owner, DISPID id, const DISPPARAMS& params)
{
    // The arguments come last first: BeforeNavigate2 (frame, url, flags, target, post data, headers, cancel) has the
    // frame at 6, the url at 5 and the cancel flag at 0.
    switch (id) {
    case DISPID_BEFORENAVIGATE2: {
        VARIANT_BOOL* cancelFlag = ArgumentBoolReference(params, 0);
        bool cancel = cancelFlag && *cancelFlag != VARIANT_FALSE;
        owner.OnBeforeNavigate2(ArgumentDispatch(params, 6), ArgumentText(params, 5), cancel);
        if (cancelFlag) *cancelFlag = cancel ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case DISPID_STATUSTEXTCHANGE:
        owner.OnStatusTextChange(ArgumentText(params, 0));
        break;
    case DISPID_DOCUMENTCOMPLETE:
        owner.OnDocumentComplete(ArgumentDispatch(params, 1), ArgumentText(params, 0));
        break;
    default:
        break;
    }
}
