#include "FakeWebBrowser.h"

#include "base/ScopedBstr.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <sstream>
#include <utility>

// The single state behind one fake browser. The browser, its documents, scripts and event points,
// its two windows (through GWLP_USERDATA) and every FakeWebBrowser handle all reach the same
// object, and it can outlive the browser.
struct FakeBrowserState {
    FakeBrowserRecord record;
    // Set by the browser's constructor and cleared by its destructor, so handles and the window
    // procedure test it before calling the browser.
    class CFakeBrowserObject* browser = nullptr;  // while it exists
    ComPtr<IOleClientSite> site;
    // Advise cookie paired with the sink's DWebBrowserEvents2 dispatch; Fire iterates over a copy
    // of these.
    std::vector<std::pair<DWORD, ComPtr<IDispatch>>> sinks;
    // Starts at 1 and grows with each Advise, so cookie 0 is never given out and cookies are not
    // reused within one browser.
    DWORD nextCookie = 1;
    // Both handles are null before in-place activation and again after DestroyWindows.
    HWND window = nullptr;
    HWND documentWindow = nullptr;
};

namespace {

using State = std::shared_ptr<FakeBrowserState>;

// The class name the platform's browser uses for its document window, so code that looks for the
// document window by class finds the fake's.
constexpr wchar_t kDocumentWindowClass[] = L"Internet Explorer_Server";
// Posted to the browser's window: the navigation that went ahead has finished loading (AutoComplete).
constexpr UINT WM_FAKE_COMPLETE = WM_APP + 1;

// Looks up the module by the address of this function, so it yields the module that holds this
// code even when that is not the process's executable. The unchanged reference count means nothing
// has to free it.
HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// The report in the browser's window text, for a test in another process.
void Publish(FakeBrowserState& state)
{
    // Without a window, changes stay in the record but are not visible to another process until a
    // later publish while a window exists.
    if (state.window) SetWindowTextW(state.window, FormatFakeBrowserReport(state.record).c_str());
}

// Unwraps one level of VT_BYREF | VT_VARIANT, as event and Navigate2 arguments arrive. A BSTR is
// copied with SysStringLen, so embedded nulls are kept, and a null BSTR gives empty text. Any
// other type gives a tag such as "<vt 3>" for VT_I4.
std::wstring VariantText(const VARIANT& value)
{
    const VARIANT* v = value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal ? value.pvarVal : &value;
    if (v->vt == VT_BSTR) return v->bstrVal ? std::wstring(v->bstrVal, SysStringLen(v->bstrVal)) : std::wstring();
    return L"<vt " + std::to_wstring(v->vt) + L">";
}

// Reference counting shared by the fake's objects.
template <class Self>
class RefCounted {
public:
    // The QueryInterface of an object that gives one pointer for every interface it answers (IUnknown included).
    template <class Interface>
    HRESULT QueryOne(Interface* pointer, REFIID iid, void** object, std::initializer_list<IID> answered)
    {
        // Every answered interface returns the same pointer, so this suits only objects with a
        // single COM base.
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown is always answered, whatever the list holds.
        if (iid != IID_IUnknown && std::find(answered.begin(), answered.end(), iid) == answered.end()) {
            return E_NOINTERFACE;
        }
        *object = pointer;
        AddRefImpl();
        return S_OK;
    }
    // Interlocked because COM may call AddRef and Release from more than one thread.
    ULONG STDMETHODCALLTYPE AddRefImpl() { return InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE ReleaseImpl()
    {
        const LONG left = InterlockedDecrement(&m_references);
        // Deletes through Self so the derived destructor runs, since RefCounted itself has none.
        if (left == 0) delete static_cast<Self*>(this);
        return left;
    }

private:
    // Starts at 1: the creator holds the first reference and must hand it over or Release it, as
    // the factory and get_ methods do.
    LONG m_references = 1;
};

// Routes the two IUnknown counting methods of each fake object to the shared counter.
#define FAKE_UNKNOWN_METHODS                                                    \
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }          \
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

// Declares an override that only returns E_NOTIMPL, for interface methods the fake never supports.
#define FAKE_NOT_IMPLEMENTED(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// IDispatch without type information.
#define FAKE_NO_TYPE_INFO                                                 \
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override    \
    {                                                                     \
        if (count) *count = 0;                                            \
        return S_OK;                                                      \
    }                                                                     \
    FAKE_NOT_IMPLEMENTED(GetTypeInfo, UINT, LCID, ITypeInfo**)

// The page's script: knows one function, records its calls and answers what the test set.
class CFakeScript : public IDispatch, public RefCounted<CFakeScript> {
public:
    // Holds its own share of the state, so a script kept by the host still records calls after the
    // browser is gone.
    explicit CFakeScript(State state) : m_state(std::move(state)) {}
    virtual ~CFakeScript() = default;
    FAKE_UNKNOWN_METHODS

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryOne(static_cast<IDispatch*>(this), iid, object, {IID_IDispatch});
    }
    FAKE_NO_TYPE_INFO
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // Only one name at a time is resolved.
        if (!names || !ids || count != 1) return E_INVALIDARG;
        // Script names compare with case.
        if (!names[0] || wcscmp(names[0], kFakePageFunction) != 0) {
            // The unknown name is still marked in ids, as callers that read it after a failure
            // expect.
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        // Any DISPID other than this one fails in Invoke, so the function is reachable only
        // through this lookup.
        ids[0] = kFunctionId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        // Member ids other than the one GetIDsOfNames hands out fail.
        if (id != kFunctionId) return DISP_E_MEMBERNOTFOUND;
        FakeScriptCall call;
        call.Function = kFakePageFunction;
        call.Flags = flags;
        if (params) {
            // rgvarg holds arguments last-first and is stored in that order. For a call f("a",
            // "b") Arguments is {"b", "a"}, and FormatFakeBrowserReport walks it backwards to
            // print f(a,b).
            for (UINT i = 0; i < params->cArgs; ++i) call.Arguments.push_back(VariantText(params->rgvarg[i]));
        }
        m_state->record.ScriptCalls.push_back(std::move(call));
        Publish(*m_state);
        // Returns whatever HRESULT the test put in ScriptResult, so a host can be made to see a
        // failing script call.
        return m_state->record.ScriptResult;
    }

private:
    static constexpr DISPID kFunctionId = 1;
    State m_state;
};

// The loaded page as the host sees it: it offers only its script, and only through get_Script.
class CFakeDocument : public IHTMLDocument, public RefCounted<CFakeDocument> {
public:
    explicit CFakeDocument(State state) : m_state(std::move(state)) {}
    virtual ~CFakeDocument() = default;
    FAKE_UNKNOWN_METHODS

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryOne(static_cast<IHTMLDocument*>(this), iid, object, {IID_IDispatch, IID_IHTMLDocument});
    }
    FAKE_NO_TYPE_INFO
    FAKE_NOT_IMPLEMENTED(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
    FAKE_NOT_IMPLEMENTED(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
    HRESULT STDMETHODCALLTYPE get_Script(IDispatch** script) override
    {
        if (!script) return E_POINTER;
        *script = new (std::nothrow) CFakeScript(m_state);
        return *script ? S_OK : E_OUTOFMEMORY;
    }

private:
    State m_state;
};

// The single connection point the browser offers; it keeps event sinks in the shared state rather
// than in itself, so every point object for one browser sees the same list.
class CFakeEventPoint : public IConnectionPoint, public RefCounted<CFakeEventPoint> {
public:
    // Holds the container so that GetConnectionPointContainer can return the browser.
    CFakeEventPoint(State state, IConnectionPointContainer* container)
        : m_state(std::move(state)), m_container(container)
    {
    }
    virtual ~CFakeEventPoint() = default;
    FAKE_UNKNOWN_METHODS

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryOne(static_cast<IConnectionPoint*>(this), iid, object, {IID_IConnectionPoint});
    }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override
    {
        // Always DWebBrowserEvents2, the only interface FindConnectionPoint accepts.
        if (!iid) return E_POINTER;
        *iid = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        if (!container) return E_POINTER;
        *container = m_container.Get();
        // The out pointer gets its own reference, as COM getters require.
        if (*container) (*container)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override
    {
        if (!sink || !cookie) return E_POINTER;
        // The browser asks the sink for its events' interface, as the real one does.
        ComPtr<IDispatch> events;
        // A sink that does not answer DWebBrowserEvents2 is refused without a cookie.
        if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, events.ReceiveVoid()))) return CONNECT_E_CANNOTCONNECT;
        *cookie = m_state->nextCookie++;
        m_state->sinks.emplace_back(*cookie, std::move(events));
        // EventSinks mirrors the number of connected sinks, so a test can see advises and
        // unadvises.
        m_state->record.EventSinks = static_cast<int>(m_state->sinks.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override
    {
        auto& sinks = m_state->sinks;
        for (auto it = sinks.begin(); it != sinks.end(); ++it) {
            // Cookies are unique, so the first match is the only one.
            if (it->first != cookie) continue;
            sinks.erase(it);
            m_state->record.EventSinks = static_cast<int>(sinks.size());
            return S_OK;
        }
        // An unknown or already removed cookie leaves the list unchanged.
        return CONNECT_E_NOCONNECTION;
    }
    FAKE_NOT_IMPLEMENTED(EnumConnections, IEnumConnections**)

private:
    State m_state;
    ComPtr<IConnectionPointContainer> m_container;
};

// Declared early because RegisterFakeClasses needs it before the browser class that it calls into.
LRESULT CALLBACK FakeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers both window classes once per process through a function-local static. Both classes use
// FakeWindowProc, which tells the document window apart by comparing with the state's
// documentWindow. The results of RegisterClassExW are not checked.
void RegisterFakeClasses()
{
    static const bool registered = [] {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.lpfnWndProc = FakeWindowProc;
        wc.hInstance = ThisModule();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kFakeBrowserWindowClass;
        RegisterClassExW(&wc);
        wc.lpszClassName = kDocumentWindowClass;
        RegisterClassExW(&wc);
        return true;
    }();
    (void)registered;
}

}  // namespace

// The fake browser control. Navigation fires BeforeNavigate2 and may complete the document. DoVerb
// activates it in place inside the host's window. Fire delivers events to every sink advised
// through CFakeEventPoint.
class CFakeBrowserObject : public IWebBrowser2,
                           public IOleObject,
                           public IOleInPlaceObject,
                           public IOleInPlaceActiveObject,
                           public IConnectionPointContainer,
                           public RefCounted<CFakeBrowserObject> {
public:
    // Publishing itself in the state is what lets handles and window messages reach the browser.
    explicit CFakeBrowserObject(State state) : m_state(std::move(state)) { m_state->browser = this; }
    // Windows go first, then the back pointer, so that no later command reaches a deleted browser.
    // The site and sinks are released here because the state may live on.
    virtual ~CFakeBrowserObject()
    {
        DestroyWindows();
        m_state->browser = nullptr;
        m_state->site.Reset();
        m_state->sinks.clear();
    }
    FAKE_UNKNOWN_METHODS

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        // One object with several COM bases, so QueryOne's single pointer cannot be used. Each IID
        // is cast to the base whose vtable it needs.
        if (!object) return E_POINTER;
        *object = nullptr;
        // All the dispatch-style browser interfaces share the IWebBrowser2 base, which derives
        // from each of them.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp ||
            iid == IID_IWebBrowser2) {
            *object = static_cast<IWebBrowser2*>(this);
        } else if (iid == IID_IOleObject) {
            *object = static_cast<IOleObject*>(this);
        } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
            *object = static_cast<IOleInPlaceObject*>(this);
        } else if (iid == IID_IOleInPlaceActiveObject) {
            *object = static_cast<IOleInPlaceActiveObject*>(this);
        } else if (iid == IID_IConnectionPointContainer) {
            *object = static_cast<IConnectionPointContainer*>(this);
        } else {
            return E_NOINTERFACE;
        }
        // The reference goes to the pointer just handed out, whichever base it is.
        AddRef();
        return S_OK;
    }

    // The browser's own acts.
    bool Go(const std::wstring& url)
    {
        // A sink's cancel stops the navigation: Location and DocumentLoaded keep their earlier
        // values, and true tells ClickLink callers that the host cancelled.
        if (FireBeforeNavigate2(url)) {
            Publish(*m_state);
            return true;
        }
        m_state->record.Location = url;
        // Each navigation that goes ahead starts as loading; get_Busy and get_Document follow this
        // flag.
        m_state->record.DocumentLoaded = false;
        if (m_state->record.AutoComplete) {
            // With AutoComplete, completion is posted so it arrives after the caller returns.
            // Without a window, or if the post fails, it completes at once. Without AutoComplete
            // the document stays loading until a CompleteDocument command.
            if (!m_state->window || !PostMessageW(m_state->window, WM_FAKE_COMPLETE, 0, 0)) CompleteDocument();
        }
        Publish(*m_state);
        return false;
    }
    // Fires StatusTextChange with the text as a BSTR; the ScopedBstr keeps it alive for as long as
    // Fire runs.
    void ChangeStatusText(const std::wstring& text)
    {
        ScopedBstr value(text);
        VARIANT argument = {};
        argument.vt = VT_BSTR;
        argument.bstrVal = value.Get();
        Fire(DISPID_STATUSTEXTCHANGE, &argument, 1);
    }
    // Sets DocumentLoaded before firing, so a sink that calls get_Document from DocumentComplete
    // already gets a document.
    void CompleteDocument()
    {
        m_state->record.DocumentLoaded = true;
        Publish(*m_state);
        ScopedBstr location(m_state->record.Location);
        VARIANT url = {};
        url.vt = VT_BSTR;
        url.bstrVal = location.Get();
        // Arguments last-first: the URL by reference in slot 0 and the browser's dispatch in slot
        // 1, which is how DocumentComplete's pDisp and URL arrive.
        VARIANT arguments[2] = {};
        arguments[0].vt = VT_BYREF | VT_VARIANT;
        arguments[0].pvarVal = &url;
        arguments[1].vt = VT_DISPATCH;
        arguments[1].pdispVal = static_cast<IWebBrowser2*>(this);
        Fire(DISPID_DOCUMENTCOMPLETE, arguments, 2);
    }

    // IDispatch of the browser: nothing by name.
    FAKE_NO_TYPE_INFO
    FAKE_NOT_IMPLEMENTED(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
    FAKE_NOT_IMPLEMENTED(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)

    // IWebBrowser2: what a host of a page uses.
    HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        // A null BSTR navigates to empty text; the length comes from SysStringLen.
        return NavigateTo(url ? std::wstring(url, SysStringLen(url)) : std::wstring());
    }
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        // The URL variant may be a BSTR or a BSTR by reference; other types are recorded as the
        // "<vt N>" tag.
        if (!url) return E_POINTER;
        return NavigateTo(VariantText(*url));
    }
    // Accepted and ignored, so hosts that stop or refresh get success with no effect on the
    // record.
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Refresh() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override
    {
        if (!document) return E_POINTER;
        *document = nullptr;
        // While loading, the call still succeeds but returns no document, as a host polling for
        // the page expects.
        if (!m_state->record.DocumentLoaded) return S_OK;
        *document = new (std::nothrow) CFakeDocument(m_state);
        return *document ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override
    {
        if (!url) return E_POINTER;
        *url = SysAllocString(m_state->record.Location.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* busy) override
    {
        if (!busy) return E_POINTER;
        *busy = m_state->record.DocumentLoaded ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* state) override
    {
        if (!state) return E_POINTER;
        *state = m_state->record.DocumentLoaded ? READYSTATE_COMPLETE : READYSTATE_LOADING;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL* silent) override
    {
        if (!silent) return E_POINTER;
        *silent = m_state->record.Silent ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL silent) override
    {
        // Any value other than VARIANT_FALSE counts as silent.
        m_state->record.Silent = silent != VARIANT_FALSE;
        Publish(*m_state);
        return S_OK;
    }
    FAKE_NOT_IMPLEMENTED(GoBack)
    FAKE_NOT_IMPLEMENTED(GoForward)
    FAKE_NOT_IMPLEMENTED(GoHome)
    FAKE_NOT_IMPLEMENTED(GoSearch)
    FAKE_NOT_IMPLEMENTED(Refresh2, VARIANT*)
    FAKE_NOT_IMPLEMENTED(get_Application, IDispatch**)
    FAKE_NOT_IMPLEMENTED(get_Parent, IDispatch**)
    FAKE_NOT_IMPLEMENTED(get_Container, IDispatch**)
    FAKE_NOT_IMPLEMENTED(get_TopLevelContainer, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(get_Type, BSTR*)
    FAKE_NOT_IMPLEMENTED(get_Left, LONG*)
    FAKE_NOT_IMPLEMENTED(put_Left, LONG)
    FAKE_NOT_IMPLEMENTED(get_Top, LONG*)
    FAKE_NOT_IMPLEMENTED(put_Top, LONG)
    FAKE_NOT_IMPLEMENTED(get_Width, LONG*)
    FAKE_NOT_IMPLEMENTED(put_Width, LONG)
    FAKE_NOT_IMPLEMENTED(get_Height, LONG*)
    FAKE_NOT_IMPLEMENTED(put_Height, LONG)
    FAKE_NOT_IMPLEMENTED(get_LocationName, BSTR*)
    FAKE_NOT_IMPLEMENTED(Quit)
    FAKE_NOT_IMPLEMENTED(ClientToWindow, int*, int*)
    FAKE_NOT_IMPLEMENTED(PutProperty, BSTR, VARIANT)
    FAKE_NOT_IMPLEMENTED(GetProperty, BSTR, VARIANT*)
    FAKE_NOT_IMPLEMENTED(get_Name, BSTR*)
    FAKE_NOT_IMPLEMENTED(get_HWND, SHANDLE_PTR*)
    FAKE_NOT_IMPLEMENTED(get_FullName, BSTR*)
    FAKE_NOT_IMPLEMENTED(get_Path, BSTR*)
    FAKE_NOT_IMPLEMENTED(get_Visible, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_Visible, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_StatusBar, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_StatusBar, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_StatusText, BSTR*)
    FAKE_NOT_IMPLEMENTED(put_StatusText, BSTR)
    FAKE_NOT_IMPLEMENTED(get_ToolBar, int*)
    FAKE_NOT_IMPLEMENTED(put_ToolBar, int)
    FAKE_NOT_IMPLEMENTED(get_MenuBar, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_MenuBar, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_FullScreen, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_FullScreen, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(QueryStatusWB, OLECMDID, OLECMDF*)
    FAKE_NOT_IMPLEMENTED(ExecWB, OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*)
    FAKE_NOT_IMPLEMENTED(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
    FAKE_NOT_IMPLEMENTED(get_Offline, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_Offline, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_RegisterAsBrowser, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_RegisterAsBrowser, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_RegisterAsDropTarget, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_RegisterAsDropTarget, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_TheaterMode, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_TheaterMode, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_AddressBar, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_AddressBar, VARIANT_BOOL)
    FAKE_NOT_IMPLEMENTED(get_Resizable, VARIANT_BOOL*)
    FAKE_NOT_IMPLEMENTED(put_Resizable, VARIANT_BOOL)

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        // Replaces any earlier site; null clears it, and later host calls then fall back to
        // counting browser menus.
        m_state->site = ComPtr<IOleClientSite>(site);
        m_state->record.HasClientSite = site != nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override
    {
        if (!site) return E_POINTER;
        *site = m_state->site.Get();
        if (*site) (*site)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Close deactivates first, so the windows go and the site hears OnInPlaceDeactivate before
    // Closed is set.
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        InPlaceDeactivate();
        m_state->record.Closed = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override
    {
        // Only the three activating verbs are supported; each leads to the same in-place
        // activation.
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE) return E_NOTIMPL;
        // A site passed with the verb takes precedence over the one given to SetClientSite.
        return Activate(site ? site : m_state->site.Get());
    }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override
    {
        if (!id) return E_POINTER;
        *id = CLSID_WebBrowser;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status) return E_POINTER;
        *status = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
        return S_OK;
    }
    FAKE_NOT_IMPLEMENTED(SetMoniker, DWORD, IMoniker*)
    FAKE_NOT_IMPLEMENTED(GetMoniker, DWORD, DWORD, IMoniker**)
    FAKE_NOT_IMPLEMENTED(InitFromData, IDataObject*, WINBOOL, DWORD)
    FAKE_NOT_IMPLEMENTED(GetClipboardData, DWORD, IDataObject**)
    FAKE_NOT_IMPLEMENTED(EnumVerbs, IEnumOLEVERB**)
    FAKE_NOT_IMPLEMENTED(GetUserType, DWORD, LPOLESTR*)
    FAKE_NOT_IMPLEMENTED(SetExtent, DWORD, SIZEL*)
    FAKE_NOT_IMPLEMENTED(GetExtent, DWORD, SIZEL*)
    FAKE_NOT_IMPLEMENTED(Advise, IAdviseSink*, DWORD*)
    FAKE_NOT_IMPLEMENTED(Unadvise, DWORD)
    FAKE_NOT_IMPLEMENTED(EnumAdvise, IEnumSTATDATA**)
    FAKE_NOT_IMPLEMENTED(SetColorScheme, LOGPALETTE*)

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window) return E_POINTER;
        *window = m_state->window;
        // E_FAIL before activation and after deactivation, when there is no window.
        return *window ? S_OK : E_FAIL;
    }
    FAKE_NOT_IMPLEMENTED(ContextSensitiveHelp, WINBOOL)
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        // Does nothing if not active, so Close after an explicit InPlaceDeactivate does not notify
        // the site twice.
        if (!m_state->record.InPlaceActive) return S_OK;
        DestroyWindows();
        m_state->record.InPlaceActive = false;
        ComPtr<IOleInPlaceSite> inPlace;
        // The site is told only if it answers IOleInPlaceSite.
        if (m_state->site && SUCCEEDED(m_state->site.QueryInterface(IID_IOleInPlaceSite, inPlace))) {
            inPlace->OnInPlaceDeactivate();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override
    {
        if (!position) return E_POINTER;
        // Kept in the record even without a window, so a test can see the last rectangle the host
        // asked for.
        m_state->record.Position = *position;
        if (m_state->window) {
            MoveWindow(m_state->window, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    FAKE_NOT_IMPLEMENTED(ReactivateAndUndo)
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG) override
    {
        // Counts each key offered and returns S_FALSE, so the host always handles the key itself.
        ++m_state->record.KeysOffered;
        Publish(*m_state);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }

    // IConnectionPointContainer
    FAKE_NOT_IMPLEMENTED(EnumConnectionPoints, IEnumConnectionPoints**)
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        if (!point) return E_POINTER;
        *point = nullptr;
        // Only the browser's event interface has a connection point.
        if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
        *point = new (std::nothrow) CFakeEventPoint(m_state, static_cast<IConnectionPointContainer*>(this));
        return *point ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Every request is recorded in Navigations, even one a sink then cancels, and S_OK is returned
    // either way.
    HRESULT NavigateTo(const std::wstring& url)
    {
        m_state->record.Navigations.push_back(url);
        Go(url);
        return S_OK;
    }

    // Follows the in-place sequence in order: CanInPlaceActivate must return exactly S_OK (S_FALSE
    // refuses), then OnInPlaceActivate, GetWindow for the parent, and GetWindowContext for the
    // position. Windows are created only after all of these succeed, so a failure leaves nothing
    // to tear down.
    HRESULT Activate(IOleClientSite* site)
    {
        if (m_state->record.InPlaceActive) return S_OK;
        if (!site) return E_UNEXPECTED;
        ComPtr<IOleInPlaceSite> inPlace;
        HRESULT hr = site->QueryInterface(IID_IOleInPlaceSite, inPlace.ReceiveVoid());
        if (FAILED(hr)) return hr;
        if (inPlace->CanInPlaceActivate() != S_OK) return E_FAIL;
        hr = inPlace->OnInPlaceActivate();
        if (FAILED(hr)) return hr;
        HWND parent = nullptr;
        hr = inPlace->GetWindow(&parent);
        if (FAILED(hr)) return hr;
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> document;
        RECT position = {}, clip = {};
        OLEINPLACEFRAMEINFO frameInfo = {sizeof(frameInfo)};
        hr = inPlace->GetWindowContext(frame.Receive(), document.Receive(), &position, &clip, &frameInfo);
        if (FAILED(hr)) return hr;

        RegisterFakeClasses();
        // The browser window is a child of the site's window and fills the position rectangle from
        // GetWindowContext.
        m_state->window = CreateWindowExW(0, kFakeBrowserWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                          position.left, position.top, position.right - position.left,
                                          position.bottom - position.top, parent, nullptr, ThisModule(), nullptr);
        if (!m_state->window) return HRESULT_FROM_WIN32(GetLastError());
        // The user data is set only after creation, so messages sent during CreateWindowExW find
        // no state and go to DefWindowProcW.
        SetWindowLongPtrW(m_state->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_state.get()));
        RECT inside = {};
        GetClientRect(m_state->window, &inside);
        // The document window fills the browser window's client area; WM_SIZE keeps it that way
        // later.
        m_state->documentWindow = CreateWindowExW(0, kDocumentWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                                  inside.right, inside.bottom, m_state->window, nullptr, ThisModule(),
                                                  nullptr);
        SetWindowLongPtrW(m_state->documentWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_state.get()));
        m_state->record.InPlaceActive = true;
        m_state->record.Parent = parent;
        m_state->record.Position = position;
        // Asked after the windows exist and before publishing, so the first published report
        // already carries the host-info flags.
        AskHostInfo(site);
        Publish(*m_state);
        return S_OK;
    }

    // The record changes only when the site answers IDocHostUIHandler and GetHostInfo succeeds;
    // otherwise HostInfoAsked keeps its earlier value.
    void AskHostInfo(IOleClientSite* site)
    {
        ComPtr<IDocHostUIHandler> handler;
        if (FAILED(site->QueryInterface(IID_IDocHostUIHandler, handler.ReceiveVoid()))) return;
        DOCHOSTUIINFO info = {sizeof(info)};
        if (FAILED(handler->GetHostInfo(&info))) return;
        m_state->record.HostInfoAsked = true;
        m_state->record.HostInfoFlags = info.dwFlags;
        m_state->record.HostInfoDoubleClick = info.dwDoubleClick;
    }

    void DestroyWindows()
    {
        // The state's handles are cleared before the window is destroyed, so Publish and the
        // window procedure no longer treat it as live while it goes.
        HWND window = std::exchange(m_state->window, nullptr);
        m_state->documentWindow = nullptr;
        // The document window is a child and is destroyed with it. IsWindow covers the case where
        // the host's window already took both down.
        if (window && IsWindow(window)) ::DestroyWindow(window);
    }

    // TRUE when a sink set the cancel flag.
    bool FireBeforeNavigate2(const std::wstring& url)
    {
        ScopedBstr location(url), empty(L"");
        VARIANT urlValue = {}, flags = {}, target = {}, postData = {}, headers = {};
        urlValue.vt = VT_BSTR;
        urlValue.bstrVal = location.Get();
        flags.vt = VT_I4;
        target.vt = VT_BSTR;
        target.bstrVal = empty.Get();
        headers.vt = VT_BSTR;
        headers.bstrVal = empty.Get();
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT arguments[7] = {};
        arguments[6].vt = VT_DISPATCH;
        arguments[6].pdispVal = static_cast<IWebBrowser2*>(this);
        VARIANT* references[] = {&urlValue, &flags, &target, &postData, &headers};
        for (int i = 0; i < 5; ++i) {
            arguments[5 - i].vt = VT_BYREF | VT_VARIANT;
            arguments[5 - i].pvarVal = references[i];
        }
        arguments[0].vt = VT_BYREF | VT_BOOL;
        arguments[0].pboolVal = &cancel;
        Fire(DISPID_BEFORENAVIGATE2, arguments, 7);
        // Any sink setting cancel wins, since every sink receives the same pointer and none can
        // clear it again.
        return cancel != VARIANT_FALSE;
    }

    // Calls Invoke on each sink with DISPATCH_METHOD and ignores the results. The extra reference
    // keeps the browser alive if a sink releases the host's last one while the event runs.
    void Fire(DISPID id, VARIANT* arguments, UINT count)
    {
        // A copy: a sink may unadvise while it handles the event.
        std::vector<ComPtr<IDispatch>> sinks;
        for (const auto& sink : m_state->sinks) sinks.push_back(sink.second);
        AddRef();
        for (const auto& sink : sinks) {
            // Positional arguments only; the sink receives the caller's array, so by-reference
            // slots such as cancel write straight back.
            DISPPARAMS params = {arguments, nullptr, count, 0};
            sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        }
        Release();
    }

    State m_state;
};

namespace {

// The browser's menu for a WM_CONTEXTMENU of its document: the document host decides first.
void AskContextMenu(FakeBrowserState& state, LPARAM at)
{
    // The record counts a browser menu when there is no site, when the site has no
    // IDocHostUIHandler, or when the host's ShowContextMenu returns S_FALSE.
    ComPtr<IDocHostUIHandler> handler;
    if (!state.site || FAILED(state.site.QueryInterface(IID_IDocHostUIHandler, handler))) {
        ++state.record.BrowserMenusShown;
        return;
    }
    // Casting through short sign-extends the coordinates, so points on monitors left of or above
    // the primary stay negative and a keyboard-invoked menu's -1 stays -1.
    POINT point = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    // S_FALSE means the host left the menu to the browser; S_OK or a failure counts no browser
    // menu.
    if (handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &point, nullptr, nullptr) == S_FALSE) {
        ++state.record.BrowserMenusShown;
    }
}

// Handles both fake classes and finds the shared state through GWLP_USERDATA. The document window
// counts right-button traffic and context menus; the browser window resizes its child, counts
// pings, completes posted loads and carries out WM_COPYDATA commands from another process.
LRESULT CALLBACK FakeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<FakeBrowserState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Covers messages sent before the user data is set, and windows of these classes that no
    // browser made.
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    if (window == state->documentWindow) {
        switch (message) {
        case WM_CONTEXTMENU:
            ++state->record.RightButtonMessages;
            AskContextMenu(*state, lParam);
            Publish(*state);
            return 0;
        // These messages return 0 without DefWindowProcW, so a WM_RBUTTONUP here produces no
        // WM_CONTEXTMENU of its own; the context menu is counted only when one is sent.
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            ++state->record.RightButtonMessages;
            Publish(*state);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }
    switch (message) {
    case WM_SIZE:
        // Keeps the document window filling the browser window's new client size.
        if (state->documentWindow) MoveWindow(state->documentWindow, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case kFakeBrowserPing:
        ++state->record.Pings;
        Publish(*state);
        return 0;
    case WM_FAKE_COMPLETE:
        // A posted completion is dropped if the browser has gone or the document was already
        // completed, for example by an earlier command.
        if (state->browser && !state->record.DocumentLoaded) state->browser->CompleteDocument();
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // FALSE, which SendFakeBrowserCommand reports as false, once the browser object is gone.
        if (!data || !state->browser) return FALSE;
        // cbData counts bytes and the text has no terminator, so the length is bytes divided by
        // sizeof(wchar_t); for "ab" cbData is 4 and the length is 2.
        std::wstring text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        switch (static_cast<FakeBrowserCommand>(data->dwData)) {
        case FakeBrowserCommand::ClickLink:
            state->browser->Go(text);
            return TRUE;
        case FakeBrowserCommand::ChangeStatusText:
            state->browser->ChangeStatusText(text);
            return TRUE;
        case FakeBrowserCommand::CompleteDocument:
            state->browser->CompleteDocument();
            return TRUE;
        }
        // An unknown command id is refused with FALSE.
        return FALSE;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Creates the fake browsers: each is told to the creator's callback (the in-process server keeps them for its test).
class CFakeFactory : public IClassFactory, public RefCounted<CFakeFactory> {
public:
    using Created = void (*)(void* context, const State& state, IUnknown* browser);

    // autoComplete goes into each new state's record; created, if set, receives each new browser
    // before the caller does.
    CFakeFactory(bool autoComplete, Created created, void* context)
        : m_autoComplete(autoComplete), m_created(created), m_context(context)
    {
    }
    virtual ~CFakeFactory() = default;
    FAKE_UNKNOWN_METHODS

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryOne(static_cast<IClassFactory*>(this), iid, object, {IID_IClassFactory});
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // Each instance gets its own state, so browsers never share records.
        auto state = std::make_shared<FakeBrowserState>();
        state->record.AutoComplete = m_autoComplete;
        auto* browser = new (std::nothrow) CFakeBrowserObject(state);
        if (!browser) return E_OUTOFMEMORY;
        ComPtr<IUnknown> keep;
        // Attach takes over the constructor's starting reference rather than adding one.
        keep.Attach(static_cast<IWebBrowser2*>(browser));
        // Called before QueryInterface, so the server keeps a browser even if the requested
        // interface is refused.
        if (m_created) m_created(m_context, state, keep.Get());
        // The caller's reference comes from QueryInterface; keep drops the creation reference on
        // return, so a refused interface deletes the browser unless the callback kept it.
        return keep->QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }

private:
    bool m_autoComplete;
    Created m_created;
    void* m_context;
};

}  // namespace

// A handle shares the state, so it stays usable after the browser is deleted; its acts then do
// nothing.
FakeWebBrowser::FakeWebBrowser(std::shared_ptr<FakeBrowserState> state) : m_state(std::move(state)) {}

// A reference into the shared record, so a test can both read it and set answers such as
// ScriptResult.
FakeBrowserRecord& FakeWebBrowser::Record() const
{
    return m_state->record;
}

bool FakeWebBrowser::ClickLink(const std::wstring& url) const
{
    // false once the browser is gone, the same result as a navigation that was not cancelled.
    return m_state->browser ? m_state->browser->Go(url) : false;
}

void FakeWebBrowser::ChangeStatusText(const std::wstring& text) const
{
    if (m_state->browser) m_state->browser->ChangeStatusText(text);
}

void FakeWebBrowser::CompleteDocument() const
{
    if (m_state->browser) m_state->browser->CompleteDocument();
}

// Null while the browser is not in-place active.
HWND FakeWebBrowser::Window() const
{
    return m_state->window;
}

HWND FakeWebBrowser::DocumentWindow() const
{
    return m_state->documentWindow;
}

// States and browsers stay in creation order; an entry is never removed while the server lives.
struct CFakeWebBrowserServer::Creations {
    std::vector<std::shared_ptr<FakeBrowserState>> states;
    // Kept until the server goes, so that a test can look at a browser its host has let go.
    std::vector<ComPtr<IUnknown>> browsers;

    // The static signature matches CFakeFactory::Created; context is the Creations object that the
    // server passed to the factory.
    static void Add(void* context, const State& state, IUnknown* browser)
    {
        auto* self = static_cast<Creations*>(context);
        self->states.push_back(state);
        self->browsers.emplace_back(browser);
    }
};

// AutoComplete is off here, so tests in this process decide when a document finishes loading.
CFakeWebBrowserServer::CFakeWebBrowserServer() : m_creations(std::make_shared<Creations>())
{
    auto* factory = new (std::nothrow) CFakeFactory(false, &Creations::Add, m_creations.get());
    if (!factory) return;
    // REGCLS_MULTIPLEUSE lets every creation of CLSID_WebBrowser in this process go to this one
    // factory until it is revoked.
    m_registration = CoRegisterClassObject(CLSID_WebBrowser, static_cast<IClassFactory*>(factory),
                                           CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
    // The registration holds its own reference to the factory, so the creator's starting reference
    // is released here.
    factory->Release();
}

CFakeWebBrowserServer::~CFakeWebBrowserServer()
{
    // Revoked first so no new browser can be created; then the kept browsers are released, which
    // may destroy their windows.
    if (SUCCEEDED(m_registration)) CoRevokeClassObject(m_cookie);
    m_creations->browsers.clear();
}

// One handle per browser created so far, in creation order.
std::vector<FakeWebBrowser> CFakeWebBrowserServer::Browsers() const
{
    std::vector<FakeWebBrowser> browsers;
    for (const auto& state : m_creations->states) browsers.emplace_back(state);
    return browsers;
}

// A factory with AutoComplete on and no creation callback, so its browsers belong to their host
// alone and complete each navigation by themselves.
HRESULT GetFakeWebBrowserClassObject(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* factory = new (std::nothrow) CFakeFactory(true, nullptr, nullptr);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(iid, object);
    // The factory's starting reference is dropped, leaving only the one QueryInterface gave the
    // caller; if the query fails, the factory is deleted.
    factory->Release();
    return hr;
}

// One key=value line per field, in a fixed order. Host-info flags are eight hex digits, so 0x40000
// gives hostinfo=00040000, and the value is empty if GetHostInfo was never answered. Only the last
// script call is shown, in call order.
std::wstring FormatFakeBrowserReport(const FakeBrowserRecord& record)
{
    std::wostringstream out;
    wchar_t flags[16] = {};
    swprintf(flags, 16, L"%08lX", static_cast<unsigned long>(record.HostInfoFlags));
    out << L"location=" << record.Location << L"\n";
    out << L"navigations=" << record.Navigations.size() << L"\n";
    out << L"silent=" << (record.Silent ? 1 : 0) << L"\n";
    out << L"hostinfo=" << (record.HostInfoAsked ? flags : L"") << L"\n";
    std::wstring script;
    if (!record.ScriptCalls.empty()) {
        const FakeScriptCall& last = record.ScriptCalls.back();
        script = last.Function + L"(";
        // Runs from the last stored argument to the first, which restores call order; for
        // Arguments {"b", "a"} the text is f(a,b).
        for (size_t i = last.Arguments.size(); i-- > 0;) {
            script += last.Arguments[i];
            if (i > 0) script += L",";
        }
        script += L")";
    }
    out << L"script=" << script << L"\n";
    out << L"scriptcalls=" << record.ScriptCalls.size() << L"\n";
    out << L"keys=" << record.KeysOffered << L"\n";
    out << L"rbuttons=" << record.RightButtonMessages << L"\n";
    out << L"menus=" << record.BrowserMenusShown << L"\n";
    out << L"pings=" << record.Pings << L"\n";
    out << L"loaded=" << (record.DocumentLoaded ? 1 : 0) << L"\n";
    return out.str();
}

// Splits at each newline and then at the first '=' of each line. Lines without '=' are skipped, a
// key seen again keeps its last value, and the final newline adds no empty line because start then
// reaches the end.
std::map<std::wstring, std::wstring> ParseFakeBrowserReport(const std::wstring& text)
{
    std::map<std::wstring, std::wstring> report;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const size_t equals = line.find(L'=');
        if (equals != std::wstring::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return report;
}

bool SendFakeBrowserCommand(HWND window, FakeBrowserCommand command, const std::wstring& text)
{
    COPYDATASTRUCT data = {};
    data.dwData = static_cast<ULONG_PTR>(command);
    // The length in bytes, without a terminator, which matches how FakeWindowProc rebuilds the
    // text.
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // The receiving procedure only reads the text; WM_COPYDATA delivers a copy to another process.
    data.lpData = const_cast<wchar_t*>(text.data());
    DWORD_PTR result = 0;
    // true only if the send succeeded within 30 seconds on a window that is not hung and the
    // procedure answered TRUE.
    return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000,
                               &result) != 0 &&
           result == TRUE;
}

std::map<std::wstring, std::wstring> ReadFakeBrowserReport(HWND window)
{
    // Room for 4096 characters including the terminator; a longer report is cut off, and its last
    // line may be partial.
    wchar_t text[4096] = {};
    DWORD_PTR copied = 0;
    // If the send fails or times out, the text stays zeroed and parses to an empty map.
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 30000, &copied);
    return ParseFakeBrowserReport(text);
}
