#pragma once
// Access to one WMI namespace, here or on a server: connection with optional credentials, the security blanket on the
// services and on every enumerator, WQL queries, class objects, method calls and property reads. Derived classes
// name the namespace and the class they serve.
//
// A connected object holds the process's WMI turn (WmiTurn.h) until it disconnects or is destroyed: other threads
// wait for it meanwhile. Objects it hands out (enumerators, instances) are to be released before it disconnects.

#include <wbemidl.h>

#include "WmiTurn.h"

#include "base/ComPtr.h"
#include "base/ScopedVariant.h"

#include <optional>
#include <string>
#include <vector>

// The WBEM codes as HRESULTs: the platform declares them in an unsigned enumeration, which compares badly.
constexpr HRESULT kWbemNotFound = static_cast<HRESULT>(WBEM_E_NOT_FOUND);
constexpr HRESULT kWbemTypeMismatch = static_cast<HRESULT>(WBEM_E_TYPE_MISMATCH);

// "domain\user" split at the first backslash; a name without one has an empty domain.
void SplitWmiUserName(const std::wstring& name, std::wstring& domain, std::wstring& user);

class CWmiBase {
public:
    // How long one step of an enumeration may take.
    static constexpr DWORD kDefaultEnumTimeoutMs = 10000;

    virtual ~CWmiBase();
    CWmiBase(const CWmiBase&) = delete;
    CWmiBase& operator=(const CWmiBase&) = delete;

    // Connects to the namespace on `server` (null or empty: "localhost"; "." is this computer too). With a user name
    // the connection and every later call run under that account (domain\user allowed); without, under the caller's.
    // An earlier connection is released first. The object waits for the WMI turn and keeps it while connected; a
    // failed connection gives it back.
    HRESULT Connect(const wchar_t* server, const wchar_t* user, const wchar_t* password);
    // Releases the connection, then the turn.
    void Disconnect();
    bool IsConnected() const { return static_cast<bool>(m_services); }

    // A WQL query in forward-only, return-immediately mode; the enumerator carries the connection's security.
    HRESULT ExecQuery(const std::wstring& wql, ComPtr<IEnumWbemClassObject>& enumerator);
    // The next object of an enumeration: S_OK with it, S_FALSE at the end. A step that outlasts the enumeration
    // time-out fails with HRESULT_FROM_WIN32(ERROR_TIMEOUT) rather than passing for the end.
    HRESULT NextObject(IEnumWbemClassObject* enumerator, ComPtr<IWbemClassObject>& object);
    // The first object the query returns: S_OK with it, S_FALSE (and none) when there is none.
    HRESULT QueryFirst(const std::wstring& wql, ComPtr<IWbemClassObject>& object);
    // Every object the query returns, in the order the server gives them.
    HRESULT QueryAll(const std::wstring& wql, std::vector<ComPtr<IWbemClassObject>>& objects);

    // A class or instance by its object path ("Msvm_ComputerSystem", an instance's "__Path").
    HRESULT GetObject(const std::wstring& path, ComPtr<IWbemClassObject>& object);
    // A fresh instance of the in-parameters of a class method, to be filled with PutProperty. S_FALSE and none when
    // the method takes no parameters.
    HRESULT SpawnMethodInParameters(const std::wstring& className, const std::wstring& method,
                                    ComPtr<IWbemClassObject>& inParameters);
    // Runs a method on an object path (an instance's "__Path", or the class name for a static method). The
    // out-parameters (with "ReturnValue") come back when the method has any.
    HRESULT ExecMethod(const std::wstring& objectPath, const std::wstring& method, IWbemClassObject* inParameters,
                       ComPtr<IWbemClassObject>& outParameters);

    // NTLM, no authorization service, the default authentication level, impersonation, and the connection's
    // identity when it was made with a user name. Applied to the services and to every enumerator this class makes.
    HRESULT SetSecurity(IUnknown* proxy) const;

    // Property access. A property the class lacks fails with WBEM_E_NOT_FOUND. A NULL value reads as empty text or
    // 0; a value of another kind that cannot be converted fails with the conversion's error.
    static HRESULT GetProperty(IWbemClassObject* object, const wchar_t* name, ScopedVariant& value);
    static HRESULT PutProperty(IWbemClassObject* object, const wchar_t* name, const VARIANT& value);
    static HRESULT GetString(IWbemClassObject* object, const wchar_t* name, std::wstring& value);
    static HRESULT GetUInt32(IWbemClassObject* object, const wchar_t* name, DWORD& value);
    static HRESULT GetUInt16(IWbemClassObject* object, const wchar_t* name, WORD& value);
    // uint64 properties travel as decimal text; a text that is no number fails with WBEM_E_TYPE_MISMATCH.
    static HRESULT GetUInt64(IWbemClassObject* object, const wchar_t* name, ULONGLONG& value);
    // The object's "__Path".
    static HRESULT GetPath(IWbemClassObject* object, std::wstring& path);

    const std::wstring& Namespace() const { return m_namespace; }
    const std::wstring& ClassName() const { return m_className; }
    // "\\server\namespace" of the last connection.
    const std::wstring& ServerPath() const { return m_serverPath; }
    IWbemServices* Services() const { return m_services.Get(); }
    DWORD EnumTimeoutMs() const { return m_enumTimeoutMs; }
    void SetEnumTimeoutMs(DWORD timeoutMs) { m_enumTimeoutMs = timeoutMs; }

protected:
    // `ns` with its leading backslash ("\root\cimv2").
    CWmiBase(std::wstring ns, std::wstring className);

private:
    HRESULT ConnectInTurn(const wchar_t* server, const wchar_t* user, const wchar_t* password);

    std::wstring m_namespace;
    std::wstring m_className;
    std::wstring m_serverPath;
    std::wstring m_user;
    std::wstring m_password;
    // The identity handed to the security blanket points into these; they live as long as the connection.
    std::wstring m_identityDomain;
    std::wstring m_identityUser;
    SEC_WINNT_AUTH_IDENTITY_W m_identity = {};
    bool m_hasIdentity = false;
    DWORD m_enumTimeoutMs = kDefaultEnumTimeoutMs;
    // Declared before the interfaces, so that it is given back after them.
    std::optional<CWmiTurn> m_turn;
    ComPtr<IWbemLocator> m_locator;
    ComPtr<IWbemServices> m_services;
};
