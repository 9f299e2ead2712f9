#pragma once
// A WMI server of the tests' own: the process's WMI locator is replaced (CoRegisterClassObject of CLSID_WbemLocator
// in the multithreaded apartment), so code under test that creates the locator as usual talks to this fake instead.
// It serves just what the Hyper-V code asks for: the operating system's version in root\cimv2, Msvm_ComputerSystem
// instances in the virtualization namespaces with their query, and the RequestStateChange method. Every call is
// recorded, and the answers come from a table of servers. A server of the table may hand root\cimv2 over to this
// computer's own WMI (the platform's locator, taken before the fake replaced it), for tests that need both at once.
//
// Register it from a thread in the multithreaded apartment; code under test must run in that apartment too.

#include <wbemidl.h>

#include <memory>
#include <string>
#include <vector>

struct FakeVm {
    std::wstring Name;         // the id, part of the instance's path
    std::wstring ElementName;  // the display name the queries match
    std::wstring Description = L"Microsoft Virtual Machine";
    unsigned EnabledState = 3;
    // What RequestStateChange answers for this machine.
    unsigned ReturnValue = 0;
};

struct FakeWmiHost {
    // Win32_OperatingSystem's Version; empty: no operating-system instance.
    std::wstring OsVersion = L"10.0.17763";
    // Namespaces that accept a connection (compared without regard to case, no leading backslash).
    std::vector<std::wstring> Namespaces = {L"root\\cimv2", L"root\\virtualization\\v2"};
    // The account the server admits. Empty: the caller's own account (no user name) only. Otherwise exactly this
    // user name with this password.
    std::wstring User;
    std::wstring Password;
    // Every Msvm_ComputerSystem instance, in the order queries return them.
    std::vector<FakeVm> Vms;
    // root\cimv2 is this computer's own WMI, connected without credentials whatever the server's name: the operating
    // system's version, and every class an asset collection reads, come from the platform.
    bool PlatformCimv2 = false;
    // Failures to inject: of every query and of every method call.
    HRESULT QueryResult = S_OK;
    HRESULT MethodResult = S_OK;
};

enum class FakeWmiCallKind { Connect, Security, Query, GetObject, ExecMethod };

struct FakeWmiCall {
    FakeWmiCallKind Kind;
    std::wstring Server;     // as the path named it ("." for the local computer)
    std::wstring Namespace;  // without the leading backslash
    // Connect: the user name and password given (null ones as empty, with Credentials false).
    std::wstring User;
    std::wstring Password;
    bool Credentials = false;
    // Security: the identity of the blanket (empty without one), its authentication service and impersonation level.
    std::wstring IdentityDomain;
    std::wstring IdentityUser;
    std::wstring IdentityPassword;
    bool Identity = false;
    DWORD AuthnService = 0;
    DWORD ImpLevel = 0;
    // Query: the WQL text. GetObject and ExecMethod: the object path.
    std::wstring Text;
    // ExecMethod: the method and the RequestedState it was given (-1 when it had none).
    std::wstring Method;
    long RequestedState = -1;
    HRESULT Result = S_OK;
};

class CFakeWmiServer {
public:
    // Registers the fake as the process's WMI locator; Registration() tells whether that worked.
    CFakeWmiServer();
    // Revokes the registration.
    ~CFakeWmiServer();
    CFakeWmiServer(const CFakeWmiServer&) = delete;
    CFakeWmiServer& operator=(const CFakeWmiServer&) = delete;

    HRESULT Registration() const { return m_registration; }

    // Servers by the name the path gives (compared without regard to case); "." and "localhost" are two names.
    void SetHost(const std::wstring& server, FakeWmiHost host);
    std::vector<FakeWmiCall> Calls() const;
    std::vector<FakeWmiCall> Calls(FakeWmiCallKind kind) const;
    void ClearCalls();

    struct State;

private:
    std::shared_ptr<State> m_state;
    DWORD m_cookie = 0;
    HRESULT m_registration = E_FAIL;
};

// Reads a WQL literal as WMI does ('text' or "text", a backslash escaping the next character). The position moves
// past the literal; false when there is no complete literal there.
bool ReadWqlLiteral(const std::wstring& text, size_t& position, std::wstring& value);
