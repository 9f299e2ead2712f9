/*
 * Stands in for WMI inside the test process. The constructor first takes the platform's class
 * factory for CLSID_WbemLocator and then registers its own, so code that creates a locator gets
 * FakeLocator. ConnectServer splits "\\server\namespace", checks the host description given by
 * SetHost and its credentials, and hands out FakeServices bound to that server and namespace, or
 * the platform's own root\cimv2 when the host asks for it. FakeServices answers WQL of the single
 * form "select * from Class [where Property=literal]", GetObject by class or instance path, and
 * RequestStateChange on virtual machines, all from the host description. Every connect, query,
 * get, method call and proxy blanket is appended to the shared State, which tests read with Calls
 * and empty with ClearCalls.
 */
#include "FakeWmiServer.h"

#include "base/ComPtr.h"
#include "base/Text.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <utility>

// Held through shared_ptr by the server object and by every fake it hands out, so fakes still in
// use keep it alive after the server object ends. The lock guards hosts and calls; the two
// platform fields are written only in the constructor.
struct CFakeWmiServer::State {
    mutable std::mutex lock;
    // Keys are upper-cased by SetHost and FindHost alike, so host names match without regard to
    // ASCII case.
    std::map<std::wstring, FakeWmiHost> hosts;  // by upper-case name
    std::vector<FakeWmiCall> calls;
    // The platform's locator class, for servers whose root\cimv2 is this computer's; null when there was none.
    ComPtr<IClassFactory> platformLocators;
    // Result of taking the platform locator class. ConnectPlatform returns it when no class was
    // obtained.
    HRESULT platformResult = E_FAIL;

    void Record(FakeWmiCall call)
    {
        std::lock_guard<std::mutex> hold(lock);
        calls.push_back(std::move(call));
    }
    // Copies the host out under the lock, so the caller works on a snapshot that a concurrent
    // SetHost cannot change underneath it.
    bool FindHost(const std::wstring& server, FakeWmiHost& host) const
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = hosts.find(ToUpperAscii(server));
        if (found == hosts.end()) return false;
        host = found->second;
        return true;
    }
};

namespace {

using State = CFakeWmiServer::State;

constexpr HRESULT kNotFound = static_cast<HRESULT>(WBEM_E_NOT_FOUND);
constexpr HRESULT kInvalidQuery = static_cast<HRESULT>(WBEM_E_INVALID_QUERY);
constexpr HRESULT kInvalidQueryType = static_cast<HRESULT>(WBEM_E_INVALID_QUERY_TYPE);
constexpr HRESULT kInvalidClass = static_cast<HRESULT>(WBEM_E_INVALID_CLASS);
constexpr HRESULT kInvalidNamespace = static_cast<HRESULT>(WBEM_E_INVALID_NAMESPACE);
constexpr HRESULT kInvalidParameter = static_cast<HRESULT>(WBEM_E_INVALID_PARAMETER);
constexpr HRESULT kInvalidMethod = static_cast<HRESULT>(WBEM_E_INVALID_METHOD);
constexpr HRESULT kNotSupported = static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED);
// An unknown server answers as an unreachable RPC server would.
constexpr HRESULT kServerUnavailable = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);

constexpr wchar_t kVmClass[] = L"Msvm_ComputerSystem";
constexpr wchar_t kOsClass[] = L"Win32_OperatingSystem";

// Both virtualization namespaces serve the virtual-machine class, with case ignored.
bool IsVirtualizationNamespace(const std::wstring& ns)
{
    return EqualsIgnoreAsciiCase(ns, L"root\\virtualization") || EqualsIgnoreAsciiCase(ns, L"root\\virtualization\\v2");
}

// A null BSTR gives an empty text. The length comes from SysStringLen, so embedded null characters
// are kept.
std::wstring Text(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// Reference counting shared by the fakes.
class RefCounted {
protected:
    virtual ~RefCounted() = default;
    // The count starts at 1, so a new fake is already owned by its creator, who must Release it or
    // hand it to Adopt.
    ULONG AddRefImpl() { return InterlockedIncrement(&m_refs); }
    // The QueryInterface of a fake: its one interface (also for IUnknown), and IClientSecurity when it records blankets.
    HRESULT QueryImpl(REFIID iid, void** object, REFIID served, void* self, IClientSecurity* security = nullptr)
    {
        if (!object) return E_POINTER;
        // IUnknown and the served interface both give self. IClientSecurity gives the separate
        // recorder pointer, yet all of them add to this one count.
        if (iid == IID_IUnknown || iid == served) {
            *object = self;
        } else if (security && iid == IID_IClientSecurity) {
            *object = security;
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRefImpl();
        return S_OK;
    }
    ULONG ReleaseImpl()
    {
        LONG left = InterlockedDecrement(&m_refs);
        // The object deletes itself through the virtual destructor when the last reference goes;
        // the returned 0 is read from the local, not the member.
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

private:
    LONG m_refs = 1;
};

// Records the blanket that CoSetProxyBlanket sets through this interface.
class SecurityRecorder : public IClientSecurity {
public:
    SecurityRecorder(std::shared_ptr<State> state, std::wstring server, std::wstring ns)
        : m_state(std::move(state)), m_server(std::move(server)), m_namespace(std::move(ns))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryBlanket(IUnknown*, DWORD*, DWORD*, OLECHAR**, DWORD*, DWORD*, void**,
                                           DWORD*) override
    {
        return E_NOTIMPL;
    }
    // Records the authentication service and impersonation level with this object's server and
    // namespace. Non-null auth info is read as SEC_WINNT_AUTH_IDENTITY_W, each text taken with its
    // given length and a null pointer read as empty text.
    HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown*, DWORD authnService, DWORD, OLECHAR*, DWORD, DWORD impLevel,
                                         void* authInfo, DWORD) override
    {
        FakeWmiCall call{FakeWmiCallKind::Security, m_server, m_namespace};
        call.AuthnService = authnService;
        call.ImpLevel = impLevel;
        if (authInfo) {
            auto* identity = static_cast<SEC_WINNT_AUTH_IDENTITY_W*>(authInfo);
            call.Identity = true;
            auto text = [](unsigned short* p, unsigned long n) {
                return p ? std::wstring(reinterpret_cast<wchar_t*>(p), n) : std::wstring();
            };
            call.IdentityDomain = text(identity->Domain, identity->DomainLength);
            call.IdentityUser = text(identity->User, identity->UserLength);
            call.IdentityPassword = text(identity->Password, identity->PasswordLength);
        }
        m_state->Record(std::move(call));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyProxy(IUnknown*, IUnknown**) override { return E_NOTIMPL; }

protected:
    std::shared_ptr<State> m_state;
    std::wstring m_server;
    std::wstring m_namespace;
};

// One class, instance or parameter object: named values, plus the method of the Msvm class.
class FakeObject : public IWbemClassObject, RefCounted {
public:
    // Only Class objects offer GetMethod, and only InSignature objects spawn instances. The kind
    // decides nothing else.
    enum class Kind { Instance, Class, InSignature, InParameters, OutParameters };

    explicit FakeObject(Kind kind) : m_kind(kind) {}

    // The new BSTR becomes owned by the map through Store and is freed when replaced or when the
    // object is destroyed.
    void Set(const std::wstring& name, const wchar_t* text)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text);
        Store(name, value);
    }
    void SetNumber(const std::wstring& name, long number)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = number;
        Store(name, value);
    }
    void SetBool(const std::wstring& name, bool flag)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BOOL;
        value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
        Store(name, value);
    }
    void SetNull(const std::wstring& name)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_NULL;
        Store(name, value);
    }
    // Takes no lock itself; Get and Put call it under m_lock, while Matches and FindObject call it
    // on objects not yet handed to anyone else.
    const VARIANT* Find(const std::wstring& name) const
    {
        auto found = m_values.find(ToUpperAscii(name));
        return found == m_values.end() ? nullptr : &found->second;
    }
    std::wstring TextOf(const std::wstring& name) const
    {
        const VARIANT* value = Find(name);
        return value && value->vt == VT_BSTR ? Text(value->bstrVal) : std::wstring();
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryImpl(iid, object, IID_IWbemClassObject, static_cast<IWbemClassObject*>(this));
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    // IWbemClassObject: what the code under test uses, the rest refused.
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override
    {
        // Type and flavor are always reported as 0. A null value pointer only tests presence.
        // VariantCopy gives the caller its own copy to clear.
        if (!name) return kInvalidParameter;
        std::lock_guard<std::mutex> hold(m_lock);
        const VARIANT* found = Find(name);
        if (!found) return kNotFound;
        if (type) *type = 0;
        if (flavor) *flavor = 0;
        if (!value) return S_OK;
        VariantInit(value);
        return VariantCopy(value, const_cast<VARIANT*>(found));
    }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR name, LONG, VARIANT* value, CIMTYPE) override
    {
        if (!name || !value) return kInvalidParameter;
        std::lock_guard<std::mutex> hold(m_lock);
        // Instances take only the properties of their class.
        if (!Find(name)) return kNotFound;
        VARIANT copy;
        VariantInit(&copy);
        // The copy is made before storing, so a failing copy leaves the stored value untouched.
        HRESULT hr = VariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        Store(name, copy);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject** instance) override
    {
        if (!instance) return kInvalidParameter;
        // Each spawn from the in-signature gives fresh parameters with both properties null, ready
        // for Put.
        if (m_kind != Kind::InSignature) return kNotSupported;
        auto* parameters = new FakeObject(Kind::InParameters);
        parameters->SetNull(L"RequestedState");
        parameters->SetNull(L"TimeoutPeriod");
        *instance = parameters;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR name, LONG, IWbemClassObject** in, IWbemClassObject** out) override
    {
        if (!name) return kInvalidParameter;
        // Only a Class object knows RequestStateChange. The in-signature is a new object that the
        // caller owns with its single reference, and no out-signature is given.
        if (m_kind != Kind::Class || !EqualsIgnoreAsciiCase(name, L"RequestStateChange")) return kNotFound;
        if (in) *in = new FakeObject(Kind::InSignature);
        if (out) *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE EndEnumeration() override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return kNotSupported; }

private:
    // Private, so only ReleaseImpl destroys the object. Clearing each VARIANT frees the BSTRs that
    // Set allocated.
    ~FakeObject() override
    {
        for (auto& entry : m_values) VariantClear(&entry.second);
    }
    // Names are upper-cased, so Set(L"Name") followed by Put(L"NAME") updates the same entry. A
    // replaced value is cleared first so its BSTR is not leaked.
    void Store(const std::wstring& name, VARIANT value)
    {
        const std::wstring key = ToUpperAscii(name);
        auto found = m_values.find(key);
        if (found != m_values.end()) {
            VariantClear(&found->second);
            found->second = value;
        } else {
            m_values.emplace(key, value);
        }
    }

    Kind m_kind;
    std::mutex m_lock;
    std::map<std::wstring, VARIANT> m_values;
};

// Attaches without adding a reference and takes over the count of 1 from new, so the ComPtr's
// release ends the object.
ComPtr<FakeObject> Adopt(FakeObject* object)
{
    ComPtr<FakeObject> held;
    held.Attach(object);
    return held;
}

// "." and "localhost" become FAKEHOST, and other servers are upper-cased; the namespace keeps its
// case. For server "hv1", namespace root\virtualization\v2 and VM "A":
// \\HV1\root\virtualization\v2:Msvm_ComputerSystem.CreationClassName="Msvm_ComputerSystem",Name="A".
std::wstring VmPath(const std::wstring& server, const std::wstring& ns, const FakeVm& vm)
{
    const std::wstring host = server == L"." || EqualsIgnoreAsciiCase(server, L"localhost") ? L"FAKEHOST"
                                                                                          : ToUpperAscii(server);
    return L"\\\\" + host + L"\\" + ns + L":" + kVmClass + L".CreationClassName=\"" + kVmClass + L"\",Name=\"" +
           vm.Name + L"\"";
}

ComPtr<FakeObject> MakeVmInstance(const std::wstring& server, const std::wstring& ns, const FakeVm& vm)
{
    auto object = Adopt(new FakeObject(FakeObject::Kind::Instance));
    object->Set(L"__CLASS", kVmClass);
    object->Set(L"__PATH", VmPath(server, ns, vm).c_str());
    object->Set(L"CreationClassName", kVmClass);
    object->Set(L"Caption", L"Virtual Machine");
    object->Set(L"Name", vm.Name.c_str());
    object->Set(L"ElementName", vm.ElementName.c_str());
    object->Set(L"Description", vm.Description.c_str());
    // Stored as VT_I4, so a where clause on EnabledState only matches an unquoted number.
    object->SetNumber(L"EnabledState", static_cast<long>(vm.EnabledState));
    return object;
}

ComPtr<FakeObject> MakeOsInstance(const FakeWmiHost& host)
{
    auto object = Adopt(new FakeObject(FakeObject::Kind::Instance));
    object->Set(L"__CLASS", kOsClass);
    object->Set(L"__PATH", L"Win32_OperatingSystem=@");
    object->Set(L"Caption", L"Microsoft Windows Server");
    object->Set(L"Version", host.OsVersion.c_str());
    // Stored as VT_BOOL, so it only matches an unquoted true or false.
    object->SetBool(L"Primary", true);
    return object;
}

// "select * from Class [where Property=literal]", the only form the code under test sends.
struct ParsedQuery {
    std::wstring className;
    bool hasCondition = false;
    std::wstring property;
    // Set when the value came from a quoted literal. Matches uses it to tell a text comparison
    // from a number or boolean one.
    bool quoted = false;
    std::wstring value;
};

void SkipBlanks(const std::wstring& text, size_t& i)
{
    while (i < text.size() && iswspace(text[i])) ++i;
}

bool ReadWord(const std::wstring& text, size_t& i, std::wstring& word)
{
    SkipBlanks(text, i);
    size_t start = i;
    while (i < text.size() && (iswalnum(text[i]) || text[i] == L'_' || text[i] == L'*')) ++i;
    word = text.substr(start, i - start);
    return !word.empty();
}

bool ExpectWord(const std::wstring& text, size_t& i, const wchar_t* expected)
{
    std::wstring word;
    return ReadWord(text, i, word) && EqualsIgnoreAsciiCase(word, expected);
}

// "select * from Msvm_ComputerSystem where Name = 'A'" gives class Msvm_ComputerSystem, property
// Name, quoted value A. Any text left over makes the parse fail, which RunQuery reports as an
// invalid query.
bool ParseQuery(const std::wstring& text, ParsedQuery& query)
{
    size_t i = 0;
    if (!ExpectWord(text, i, L"select") || !ExpectWord(text, i, L"*") || !ExpectWord(text, i, L"from")) return false;
    if (!ReadWord(text, i, query.className)) return false;
    SkipBlanks(text, i);
    // No where clause: every instance of the class matches.
    if (i == text.size()) return true;
    if (!ExpectWord(text, i, L"where") || !ReadWord(text, i, query.property)) return false;
    SkipBlanks(text, i);
    if (i == text.size() || text[i] != L'=') return false;
    ++i;
    SkipBlanks(text, i);
    // A quote starts a literal read by ReadWqlLiteral. Anything else must be a bare word such as a
    // number or true.
    if (i < text.size() && (text[i] == L'\'' || text[i] == L'"')) {
        if (!ReadWqlLiteral(text, i, query.value)) return false;
        query.quoted = true;
    } else if (!ReadWord(text, i, query.value)) {
        return false;
    }
    query.hasCondition = true;
    SkipBlanks(text, i);
    return i == text.size();
}

// WQL compares texts without regard to case.
bool Matches(FakeObject& object, const ParsedQuery& query, bool& known)
{
    // A property absent from the object sets known to false, which RunQuery turns into an invalid
    // query. EnabledState=2 matches a VT_I4 of 2 through Format, while EnabledState='2' does not.
    known = true;
    if (!query.hasCondition) return true;
    const VARIANT* value = object.Find(query.property);
    if (!value) {
        known = false;
        return false;
    }
    switch (value->vt) {
    case VT_BSTR:
        return query.quoted && EqualsIgnoreAsciiCase(Text(value->bstrVal), query.value);
    case VT_BOOL:
        return !query.quoted && EqualsIgnoreAsciiCase(query.value, value->boolVal ? L"true" : L"false");
    case VT_I4:
        return !query.quoted && query.value == Format(L"%ld", value->lVal);
    default:
        return false;
    }
}

// The result list is fixed when the query runs, and blankets set on the enumerator are recorded
// like those on the services.
class FakeEnumerator : public IEnumWbemClassObject, public SecurityRecorder, RefCounted {
public:
    FakeEnumerator(std::shared_ptr<State> state, std::wstring server, std::wstring ns,
                   std::vector<ComPtr<FakeObject>> objects)
        : SecurityRecorder(std::move(state), std::move(server), std::move(ns)), m_objects(std::move(objects))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryImpl(iid, object, IID_IEnumWbemClassObject, static_cast<IEnumWbemClassObject*>(this), static_cast<IClientSecurity*>(this));
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    // The timeout is ignored and each handed-out object carries its own reference. With three
    // objects read one at a time, three calls give S_OK and the fourth gives WBEM_S_FALSE with 0
    // returned.
    HRESULT STDMETHODCALLTYPE Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override
    {
        if (!objects || !returned) return kInvalidParameter;
        ULONG n = 0;
        while (n < count && m_next < m_objects.size()) {
            objects[n] = m_objects[m_next++].Get();
            objects[n]->AddRef();
            ++n;
        }
        *returned = n;
        return n == count ? S_OK : static_cast<HRESULT>(WBEM_S_FALSE);
    }
    HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return kNotSupported; }

private:
    std::vector<ComPtr<FakeObject>> m_objects;
    size_t m_next = 0;
};

class FakeServices : public IWbemServices, public SecurityRecorder, RefCounted {
public:
    FakeServices(std::shared_ptr<State> state, std::wstring server, std::wstring ns)
        : SecurityRecorder(std::move(state), std::move(server), std::move(ns))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryImpl(iid, object, IID_IWbemServices, static_cast<IWbemServices*>(this), static_cast<IClientSecurity*>(this));
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    // The text and result are recorded even when the query fails.
    HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR language, const BSTR text, LONG, IWbemContext*,
                                        IEnumWbemClassObject** enumerator) override
    {
        FakeWmiCall call{FakeWmiCallKind::Query, m_server, m_namespace};
        call.Text = Text(text);
        call.Result = RunQuery(Text(language), call.Text, enumerator);
        m_state->Record(call);
        return call.Result;
    }

    HRESULT STDMETHODCALLTYPE GetObject(const BSTR path, LONG, IWbemContext*, IWbemClassObject** object,
                                        IWbemCallResult** callResult) override
    {
        FakeWmiCall call{FakeWmiCallKind::GetObject, m_server, m_namespace};
        call.Text = Text(path);
        // Only synchronous calls: no call-result object is ever handed out.
        if (callResult) *callResult = nullptr;
        call.Result = FindObject(call.Text, object);
        m_state->Record(call);
        return call.Result;
    }

    HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR path, const BSTR method, LONG, IWbemContext*,
                                         IWbemClassObject* in, IWbemClassObject** out,
                                         IWbemCallResult** callResult) override
    {
        FakeWmiCall call{FakeWmiCallKind::ExecMethod, m_server, m_namespace};
        call.Text = Text(path);
        call.Method = Text(method);
        if (callResult) *callResult = nullptr;
        if (out) *out = nullptr;
        // RunMethod judges the parameters by the recorded value, not by in. A RequestedState that
        // is missing or not VT_I4 leaves the recorded field as FakeWmiCall sets it.
        if (in) {
            VARIANT state;
            VariantInit(&state);
            if (SUCCEEDED(in->Get(L"RequestedState", 0, &state, nullptr, nullptr)) && state.vt == VT_I4)
                call.RequestedState = state.lVal;
            VariantClear(&state);
        }
        call.Result = RunMethod(call, in, out);
        m_state->Record(call);
        return call.Result;
    }

    HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**,
                                            IWbemCallResult**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*,
                                                    IEnumWbemClassObject**) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                                         IWbemObjectSink*) override
    {
        return kNotSupported;
    }
    HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                              IWbemObjectSink*) override
    {
        return kNotSupported;
    }

private:
    // Every instance of the class this namespace serves, as the server would list them.
    HRESULT Instances(const FakeWmiHost& host, const std::wstring& className, std::vector<ComPtr<FakeObject>>& out)
    {
        // An empty OsVersion gives no instance rather than an error. The OS class exists only in
        // root\cimv2 and the VM class only in the virtualization namespaces; any other class or
        // namespace is an invalid class.
        if (EqualsIgnoreAsciiCase(className, kOsClass) && EqualsIgnoreAsciiCase(m_namespace, L"root\\cimv2")) {
            if (!host.OsVersion.empty()) out.push_back(MakeOsInstance(host));
            return S_OK;
        }
        if (EqualsIgnoreAsciiCase(className, kVmClass) && IsVirtualizationNamespace(m_namespace)) {
            for (const FakeVm& vm : host.Vms) out.push_back(MakeVmInstance(m_server, m_namespace, vm));
            return S_OK;
        }
        return kInvalidClass;
    }

    HRESULT RunQuery(const std::wstring& language, const std::wstring& text, IEnumWbemClassObject** enumerator)
    {
        if (!enumerator) return kInvalidParameter;
        *enumerator = nullptr;
        // The order decides which failure is seen. The language is checked first, then the host,
        // then the host's QueryResult, so a host's failure is returned even for a query that would
        // not parse.
        if (!EqualsIgnoreAsciiCase(language, L"WQL")) return kInvalidQueryType;
        FakeWmiHost host;
        if (!m_state->FindHost(m_server, host)) return kServerUnavailable;
        if (FAILED(host.QueryResult)) return host.QueryResult;
        ParsedQuery query;
        if (!ParseQuery(text, query)) return kInvalidQuery;
        std::vector<ComPtr<FakeObject>> all;
        HRESULT hr = Instances(host, query.className, all);
        if (FAILED(hr)) return hr;
        std::vector<ComPtr<FakeObject>> matching;
        for (auto& object : all) {
            bool known = true;
            if (Matches(*object.Get(), query, known)) matching.push_back(object);
            // A property missing on the first object fails the whole query, while a class with no
            // instances accepts any property.
            if (!known) return kInvalidQuery;
        }
        *enumerator = new FakeEnumerator(m_state, m_server, m_namespace, std::move(matching));
        return S_OK;
    }

    HRESULT FindObject(const std::wstring& path, IWbemClassObject** object)
    {
        if (!object) return kInvalidParameter;
        *object = nullptr;
        FakeWmiHost host;
        if (!m_state->FindHost(m_server, host)) return kServerUnavailable;
        // The bare class name in a virtualization namespace gives a Class object, the one kind
        // GetMethod serves.
        if (IsVirtualizationNamespace(m_namespace) && EqualsIgnoreAsciiCase(path, kVmClass)) {
            auto* classObject = new FakeObject(FakeObject::Kind::Class);
            classObject->Set(L"__CLASS", kVmClass);
            *object = classObject;
            return S_OK;
        }
        std::vector<ComPtr<FakeObject>> all;
        // Instances are matched against each VM's __PATH with case ignored. Outside a
        // virtualization namespace Instances fails, so the answer is not found.
        if (SUCCEEDED(Instances(host, kVmClass, all))) {
            for (auto& instance : all) {
                if (EqualsIgnoreAsciiCase(instance->TextOf(L"__PATH"), path)) {
                    *object = instance.Detach();
                    return S_OK;
                }
            }
        }
        return kNotFound;
    }

    HRESULT RunMethod(const FakeWmiCall& call, IWbemClassObject* in, IWbemClassObject** out)
    {
        if (!out) return kInvalidParameter;
        FakeWmiHost host;
        if (!m_state->FindHost(m_server, host)) return kServerUnavailable;
        // The host's MethodResult is returned before any check of namespace, path, method or
        // parameters.
        if (FAILED(host.MethodResult)) return host.MethodResult;
        if (!IsVirtualizationNamespace(m_namespace)) return kInvalidClass;
        const FakeVm* target = nullptr;
        for (const FakeVm& vm : host.Vms) {
            // When several VMs share a path, the last one wins.
            if (EqualsIgnoreAsciiCase(VmPath(m_server, m_namespace, vm), call.Text)) target = &vm;
        }
        if (!target) return kNotFound;
        // The method name is checked only after the path, so an unknown path gives not found even
        // with a wrong method.
        if (!EqualsIgnoreAsciiCase(call.Method, L"RequestStateChange")) return kInvalidMethod;
        if (!in || call.RequestedState < 0) return static_cast<HRESULT>(WBEM_E_INVALID_METHOD_PARAMETERS);
        auto* parameters = new FakeObject(FakeObject::Kind::OutParameters);
        // ReturnValue comes from the target VM's description, and Job is always null.
        parameters->SetNumber(L"ReturnValue", static_cast<long>(target->ReturnValue));
        parameters->SetNull(L"Job");
        *out = parameters;
        return S_OK;
    }
};

class FakeLocator : public IWbemLocator, RefCounted {
public:
    explicit FakeLocator(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryImpl(iid, object, IID_IWbemLocator, static_cast<IWbemLocator*>(this));
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR resource, const BSTR user, const BSTR password, const BSTR,
                                            LONG, const BSTR, IWbemContext*, IWbemServices** services) override
    {
        if (!services) return kInvalidParameter;
        *services = nullptr;
        FakeWmiCall call{FakeWmiCallKind::Connect};
        call.User = Text(user);
        call.Password = Text(password);
        // The credentials flag follows the user pointer, so an empty but non-null BSTR user counts
        // as credentials.
        call.Credentials = user != nullptr;
        // Connect fills the server and namespace into call as far as it parsed them, so a failed
        // connect is still recorded with what was read.
        call.Result = Connect(Text(resource), call, services);
        m_state->Record(call);
        return call.Result;
    }

private:
    HRESULT Connect(const std::wstring& path, FakeWmiCall& call, IWbemServices** services)
    {
        // "\\server\namespace", or a bare namespace on this computer.
        if (path.compare(0, 2, L"\\\\") == 0) {
            size_t end = path.find(L'\\', 2);
            if (end == std::wstring::npos) return kInvalidNamespace;
            call.Server = path.substr(2, end - 2);
            call.Namespace = path.substr(end + 1);
        } else {
            call.Server = L".";
            call.Namespace = path;
        }
        if (call.Server.empty()) return kInvalidParameter;
        FakeWmiHost host;
        if (!m_state->FindHost(call.Server, host)) return kServerUnavailable;
        // A host without a user admits only connects without one, with the password ignored. A
        // host with a user needs that user (case ignored) and exactly its password.
        const bool admitted = host.User.empty()
                                  ? call.User.empty()
                                  : EqualsIgnoreAsciiCase(call.User, host.User) && call.Password == host.Password;
        if (!admitted) return E_ACCESSDENIED;
        // This namespace goes to the platform's own WMI, whose later calls are not recorded here.
        if (host.PlatformCimv2 && EqualsIgnoreAsciiCase(call.Namespace, L"root\\cimv2"))
            return ConnectPlatform(services);
        bool known = false;
        // The namespace must be listed for the host, with case ignored.
        for (const std::wstring& ns : host.Namespaces) known = known || EqualsIgnoreAsciiCase(ns, call.Namespace);
        if (!known) return kInvalidNamespace;
        *services = new FakeServices(m_state, call.Server, call.Namespace);
        return S_OK;
    }

    // This computer's root\cimv2 through the platform's own locator.
    HRESULT ConnectPlatform(IWbemServices** services)
    {
        // With no platform class taken, the constructor's failure result is returned.
        if (!m_state->platformLocators) return m_state->platformResult;
        ComPtr<IWbemLocator> locator;
        HRESULT hr = m_state->platformLocators->CreateInstance(nullptr, IID_IWbemLocator, locator.ReceiveVoid());
        if (FAILED(hr)) return hr;
        BSTR path = SysAllocString(L"root\\cimv2");
        if (!path) return E_OUTOFMEMORY;
        // Connects without credentials; the services returned are the platform's, not a fake.
        hr = locator->ConnectServer(path, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services);
        SysFreeString(path);
        return hr;
    }

    std::shared_ptr<State> m_state;
};

class FakeLocatorFactory : public IClassFactory, RefCounted {
public:
    explicit FakeLocatorFactory(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryImpl(iid, object, IID_IClassFactory, static_cast<IClassFactory*>(this));
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* locator = new FakeLocator(m_state);
        // QueryInterface adds a reference and Release drops the creation one. On success the
        // caller holds the only reference; on failure the locator is deleted here.
        HRESULT hr = locator->QueryInterface(iid, object);
        locator->Release();
        return hr;
    }
    // Nothing to hold: the factory lives as long as its registration and references.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace

// The position must be on the opening quote. A backslash takes the next character as it is, so
// 'a\'b' reads as a'b, and position ends just past the closing quote. An unterminated literal or
// trailing backslash returns false with position and value untouched.
bool ReadWqlLiteral(const std::wstring& text, size_t& position, std::wstring& value)
{
    if (position >= text.size()) return false;
    const wchar_t quote = text[position];
    if (quote != L'\'' && quote != L'"') return false;
    std::wstring read;
    for (size_t i = position + 1; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\\') {
            if (++i == text.size()) return false;
            read += text[i];
        } else if (c == quote) {
            position = i + 1;
            value = std::move(read);
            return true;
        } else {
            read += c;
        }
    }
    return false;
}

CFakeWmiServer::CFakeWmiServer() : m_state(std::make_shared<State>())
{
    // Once the fake is registered, creating the locator gives the fake: take the platform's class first.
    m_state->platformResult = CoGetClassObject(CLSID_WbemLocator, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                               m_state->platformLocators.ReceiveVoid());
    auto* factory = new FakeLocatorFactory(m_state);
    m_registration = CoRegisterClassObject(CLSID_WbemLocator, static_cast<IClassFactory*>(factory),
                                           CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
    // Drops the creation reference. COM's registration keeps its own while registered, and if
    // registration failed this deletes the factory.
    factory->Release();
}

CFakeWmiServer::~CFakeWmiServer()
{
    // Only a registration that succeeded has a cookie to revoke.
    if (SUCCEEDED(m_registration)) CoRevokeClassObject(m_cookie);
}

// Replaces the whole description of the host. The key is upper-cased as FindHost expects.
void CFakeWmiServer::SetHost(const std::wstring& server, FakeWmiHost host)
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->hosts[ToUpperAscii(server)] = std::move(host);
}

// Returns a copy taken under the lock, so calls recorded afterwards do not change it.
std::vector<FakeWmiCall> CFakeWmiServer::Calls() const
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->calls;
}

// Filters that copy in recorded order, moving out of it rather than copying again.
std::vector<FakeWmiCall> CFakeWmiServer::Calls(FakeWmiCallKind kind) const
{
    std::vector<FakeWmiCall> chosen;
    for (FakeWmiCall& call : Calls()) {
        if (call.Kind == kind) chosen.push_back(std::move(call));
    }
    return chosen;
}

// Only the record is emptied; hosts stay as set.
void CFakeWmiServer::ClearCalls()
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->calls.clear();
}
