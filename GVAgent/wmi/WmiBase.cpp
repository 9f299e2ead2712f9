/*
 * Holds one connection to a WMI namespace and makes every call through it. Connect waits for the
 * process-wide turn, builds the server path, connects through a locator and puts the security
 * blanket on the services. Locator and services are stored only once all of this succeeded, and
 * every later call checks them first. ExecQuery gives its enumerators the same blanket, and
 * NextObject steps them one object at a time for QueryFirst and QueryAll. The static readers fetch
 * a property as a VARIANT and convert it.
 */
#include "WmiBase.h"

#include "base/ScopedBstr.h"
#include "base/Text.h"

#include <cerrno>
#include <cwchar>

void SplitWmiUserName(const std::wstring& name, std::wstring& domain, std::wstring& user)
{
    // Only the first backslash splits: "CORP\alice" gives "CORP" and "alice", and "CORP\" gives an
    // empty user.
    size_t backslash = name.find(L'\\');
    if (backslash == std::wstring::npos) {
        domain.clear();
        user = name;
        return;
    }
    domain = name.substr(0, backslash);
    user = name.substr(backslash + 1);
}

CWmiBase::CWmiBase(std::wstring ns, std::wstring className)
    : m_namespace(std::move(ns)), m_className(std::move(className))
{
}

CWmiBase::~CWmiBase()
{
    Disconnect();
}

void CWmiBase::Disconnect()
{
    // The services go first: the identity they were secured with must outlive them.
    m_services.Reset();
    // The turn is reset last, so the lock is held until no interface of this connection remains.
    m_locator.Reset();
    m_hasIdentity = false;
    m_identity = {};
    m_turn.reset();
}

HRESULT CWmiBase::Connect(const wchar_t* server, const wchar_t* user, const wchar_t* password)
{
    Disconnect();
    // Waits until no other thread holds a turn; a thread already holding one passes, the lock
    // being recursive.
    m_turn.emplace();
    HRESULT hr = ConnectInTurn(server, user, password);
    // A failure may leave the identity filled in; Disconnect clears it and gives the turn back.
    if (FAILED(hr)) Disconnect();
    return hr;
}

HRESULT CWmiBase::ConnectInTurn(const wchar_t* server, const wchar_t* user, const wchar_t* password)
{
    ComPtr<IWbemLocator> locator;
    HRESULT hr = locator.CreateInstance(CLSID_WbemLocator, IID_IWbemLocator);
    if (FAILED(hr)) return hr;

    // Server "hv01" with "\root\cimv2" gives "\\hv01\root\cimv2"; a null or empty server gives
    // "\\localhost\root\cimv2".
    m_serverPath = Format(L"\\\\%ls%ls", server && *server ? server : L"localhost", m_namespace.c_str());
    m_user = user ? user : L"";
    m_password = password ? password : L"";
    // An empty user name counts as none: null credentials go to ConnectServer and the blanket gets
    // no identity.
    bool withUser = !m_user.empty();

    ScopedBstr path(m_serverPath);
    ScopedBstr userName(withUser ? m_user.c_str() : nullptr);
    ScopedBstr userPassword(withUser && password ? password : nullptr);
    if (path.IsNull() || (withUser && userName.IsNull())) return E_OUTOFMEMORY;
    ComPtr<IWbemServices> services;
    hr = locator->ConnectServer(path.Get(), userName.Get(), userPassword.Get(), nullptr, 0, nullptr, nullptr,
                                services.Receive());
    if (FAILED(hr)) return hr;

    if (withUser) {
        SplitWmiUserName(m_user, m_identityDomain, m_identityUser);
        // The identity holds pointers into the member strings' buffers, so those strings must not
        // change until Disconnect.
        m_identity.User = reinterpret_cast<unsigned short*>(m_identityUser.data());
        m_identity.UserLength = static_cast<unsigned long>(m_identityUser.size());
        m_identity.Domain = reinterpret_cast<unsigned short*>(m_identityDomain.data());
        m_identity.DomainLength = static_cast<unsigned long>(m_identityDomain.size());
        m_identity.Password = reinterpret_cast<unsigned short*>(m_password.data());
        m_identity.PasswordLength = static_cast<unsigned long>(m_password.size());
        m_identity.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
        m_hasIdentity = true;
    }
    hr = SetSecurity(services.Get());
    if (FAILED(hr)) return hr;
    // Stored only once every step succeeded, so IsConnected stays false after any failure.
    m_locator = std::move(locator);
    m_services = std::move(services);
    return S_OK;
}

HRESULT CWmiBase::SetSecurity(IUnknown* proxy) const
{
    if (!proxy) return E_POINTER;
    return CoSetProxyBlanket(proxy, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                             RPC_C_IMP_LEVEL_IMPERSONATE,
                             m_hasIdentity ? const_cast<SEC_WINNT_AUTH_IDENTITY_W*>(&m_identity) : nullptr,
                             EOAC_NONE);
}

HRESULT CWmiBase::ExecQuery(const std::wstring& wql, ComPtr<IEnumWbemClassObject>& enumerator)
{
    if (!m_services) return E_UNEXPECTED;
    ScopedBstr language(L"WQL");
    ScopedBstr query(wql);
    if (language.IsNull() || query.IsNull()) return E_OUTOFMEMORY;
    ComPtr<IEnumWbemClassObject> result;
    HRESULT hr = m_services->ExecQuery(language.Get(), query.Get(),
                                       WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                       result.Receive());
    if (FAILED(hr)) return hr;
    // An enumerator is a proxy of its own and does not inherit the services' blanket; without this
    // its Next calls would not run under the connection's identity.
    hr = SetSecurity(result.Get());
    if (FAILED(hr)) return hr;
    enumerator = std::move(result);
    return S_OK;
}

HRESULT CWmiBase::NextObject(IEnumWbemClassObject* enumerator, ComPtr<IWbemClassObject>& object)
{
    if (!enumerator) return E_POINTER;
    ComPtr<IWbemClassObject> next;
    ULONG returned = 0;
    // The time-out goes over as a signed long: 10000 stays 10000, while 0xFFFFFFFF becomes -1,
    // WBEM_INFINITE, so Next then waits without limit.
    HRESULT hr = enumerator->Next(static_cast<long>(m_enumTimeoutMs), 1, next.Receive(), &returned);
    if (FAILED(hr)) return hr;
    if (returned == 0 || !next) {
        // WBEM_S_TIMEDOUT is a success code that FAILED lets through; without this check a slow
        // server would pass for the end of the results.
        if (hr == WBEM_S_TIMEDOUT) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        object.Reset();
        return S_FALSE;
    }
    object = std::move(next);
    return S_OK;
}

HRESULT CWmiBase::QueryFirst(const std::wstring& wql, ComPtr<IWbemClassObject>& object)
{
    ComPtr<IEnumWbemClassObject> enumerator;
    HRESULT hr = ExecQuery(wql, enumerator);
    if (FAILED(hr)) return hr;
    // Only the first object is fetched; the enumerator and anything left in it are released on
    // return.
    return NextObject(enumerator.Get(), object);
}

HRESULT CWmiBase::QueryAll(const std::wstring& wql, std::vector<ComPtr<IWbemClassObject>>& objects)
{
    ComPtr<IEnumWbemClassObject> enumerator;
    HRESULT hr = ExecQuery(wql, enumerator);
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IWbemClassObject>> found;
    for (;;) {
        ComPtr<IWbemClassObject> object;
        hr = NextObject(enumerator.Get(), object);
        // A failure part-way, such as a time-out, leaves `objects` as it was and drops what was
        // already read.
        if (FAILED(hr)) return hr;
        if (hr == S_FALSE) break;
        found.push_back(std::move(object));
    }
    objects = std::move(found);
    return S_OK;
}

HRESULT CWmiBase::GetObject(const std::wstring& path, ComPtr<IWbemClassObject>& object)
{
    if (!m_services) return E_UNEXPECTED;
    ScopedBstr objectPath(path);
    if (objectPath.IsNull()) return E_OUTOFMEMORY;
    return m_services->GetObject(objectPath.Get(), 0, nullptr, object.Receive(), nullptr);
}

HRESULT CWmiBase::SpawnMethodInParameters(const std::wstring& className, const std::wstring& method,
                                          ComPtr<IWbemClassObject>& inParameters)
{
    ComPtr<IWbemClassObject> classObject;
    HRESULT hr = GetObject(className, classObject);
    if (FAILED(hr)) return hr;
    ComPtr<IWbemClassObject> signature;
    // GetMethod gives a null in-signature when the method takes no parameters. Each call fetches
    // the class definition from the server again.
    hr = classObject->GetMethod(method.c_str(), 0, signature.Receive(), nullptr);
    if (FAILED(hr)) return hr;
    if (!signature) {
        inParameters.Reset();
        return S_FALSE;
    }
    return signature->SpawnInstance(0, inParameters.Receive());
}

HRESULT CWmiBase::ExecMethod(const std::wstring& objectPath, const std::wstring& method,
                             IWbemClassObject* inParameters, ComPtr<IWbemClassObject>& outParameters)
{
    if (!m_services) return E_UNEXPECTED;
    ScopedBstr path(objectPath);
    ScopedBstr name(method);
    if (path.IsNull() || name.IsNull()) return E_OUTOFMEMORY;
    // Flags 0 make the call synchronous: it returns once the server has run the method.
    return m_services->ExecMethod(path.Get(), name.Get(), 0, nullptr, inParameters, outParameters.Receive(),
                                  nullptr);
}

HRESULT CWmiBase::GetProperty(IWbemClassObject* object, const wchar_t* name, ScopedVariant& value)
{
    if (!object || !name) return E_POINTER;
    return object->Get(name, 0, value.Receive(), nullptr, nullptr);
}

HRESULT CWmiBase::PutProperty(IWbemClassObject* object, const wchar_t* name, const VARIANT& value)
{
    if (!object || !name) return E_POINTER;
    // Type 0, as WMI requires when writing to an instance; the value's own vt carries the type.
    return object->Put(name, 0, const_cast<VARIANT*>(&value), 0);
}

namespace {

bool IsNullValue(const VARIANT& value)
{
    // WMI reports an unset property as VT_NULL; VT_EMPTY is taken the same way.
    return value.vt == VT_NULL || value.vt == VT_EMPTY;
}

// The value converted to the wanted type, leaving the read value as it is.
HRESULT ConvertValue(const VARIANT& value, VARTYPE type, ScopedVariant& converted)
{
    return VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&value), 0, type);
}

} // namespace

HRESULT CWmiBase::GetString(IWbemClassObject* object, const wchar_t* name, std::wstring& value)
{
    ScopedVariant read;
    HRESULT hr = GetProperty(object, name, read);
    if (FAILED(hr)) return hr;
    if (IsNullValue(read.Get())) {
        value.clear();
        return S_OK;
    }
    ScopedVariant text;
    // Any kind of value becomes text: a VT_I4 of 32768 reads as "32768".
    hr = ConvertValue(read.Get(), VT_BSTR, text);
    if (FAILED(hr)) return hr;
    value = text.ToString();
    return S_OK;
}

HRESULT CWmiBase::GetUInt32(IWbemClassObject* object, const wchar_t* name, DWORD& value)
{
    ScopedVariant read;
    HRESULT hr = GetProperty(object, name, read);
    if (FAILED(hr)) return hr;
    if (IsNullValue(read.Get())) {
        value = 0;
        return S_OK;
    }
    // WMI hands uint32 over as VT_I4: the bits are the value.
    if (read.Get().vt == VT_I4 || read.Get().vt == VT_UI4) {
        // A stored -1 (bits 0xFFFFFFFF) reads as 4294967295.
        value = static_cast<DWORD>(read.Get().lVal);
        return S_OK;
    }
    ScopedVariant number;
    // Other kinds go through VariantChangeType: a VT_BSTR "42" gives 42, while text that is no
    // number fails.
    hr = ConvertValue(read.Get(), VT_UI4, number);
    if (FAILED(hr)) return hr;
    value = number.Get().ulVal;
    return S_OK;
}

HRESULT CWmiBase::GetUInt16(IWbemClassObject* object, const wchar_t* name, WORD& value)
{
    DWORD number = 0;
    HRESULT hr = GetUInt32(object, name, number);
    if (FAILED(hr)) return hr;
    // Above 65535 only the low 16 bits remain: 70000 reads as 4464.
    value = static_cast<WORD>(number);
    return S_OK;
}

HRESULT CWmiBase::GetUInt64(IWbemClassObject* object, const wchar_t* name, ULONGLONG& value)
{
    ScopedVariant read;
    HRESULT hr = GetProperty(object, name, read);
    if (FAILED(hr)) return hr;
    const VARIANT& v = read.Get();
    if (IsNullValue(v)) {
        value = 0;
        return S_OK;
    }
    if (v.vt == VT_BSTR) {
        const wchar_t* text = v.bstrVal ? v.bstrVal : L"";
        // wcstoull would accept empty text, leading spaces and a sign, turning "-1" into
        // 18446744073709551615; checking for a digit first refuses them.
        if (*text < L'0' || *text > L'9') return kWbemTypeMismatch;
        wchar_t* end = nullptr;
        // wcstoull sets errno only on overflow, so it is cleared first.
        errno = 0;
        ULONGLONG parsed = wcstoull(text, &end, 10);
        // "18446744073709551616" fails with ERANGE; "12GB" stops at 'G' and fails too.
        if (errno == ERANGE || *end != L'\0') return kWbemTypeMismatch;
        value = parsed;
        return S_OK;
    }
    ScopedVariant number;
    hr = ConvertValue(v, VT_UI8, number);
    if (FAILED(hr)) return hr;
    value = number.Get().ullVal;
    return S_OK;
}

HRESULT CWmiBase::GetPath(IWbemClassObject* object, std::wstring& path)
{
    return GetString(object, L"__Path", path);
}
