// The Hyper-V classes against the tests' fake WMI server, and their pure rules as tables.

#include "fakewmi/FakeWmiTest.h"
#include "wmi/HyperVNamespace.h"
#include "wmi/WmiMsvmComputerSystem.h"
#include "wmi/WqlText.h"

#include "base/Text.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The table puts each version string through UseHyperVNamespaceV2: a version with three numeric
// parts picks the v2 namespace unless it is 6.0 to 6.2, and any other form fails with E_FAIL; for
// example, "6.2.9200" gives false, and "6.3" lacks a build number, so it fails.
TEST(HyperVRules, NamespaceFollowsTheServersVersion)
{
    struct Case {
        const wchar_t* version;
        HRESULT result;
        bool v2;
    } cases[] = {
        {L"6.0.6002", S_OK, false},   {L"6.1.7601", S_OK, false}, {L"6.2.9200", S_OK, false},
        {L"6.3.9600", S_OK, true},    {L"10.0.17763", S_OK, true}, {L"7.0.0", S_OK, true},
        {L"5.2.3790", S_OK, true},  // only 6.0 to 6.2 have the first namespace alone
        {L"6.3", E_FAIL, false},      {L"6", E_FAIL, false},        {L"", E_FAIL, false},
        {L"Windows", E_FAIL, false},  {L"6.x.1", E_FAIL, false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected answer proves the call wrote the flag rather
        // than leaving it as it was.
        bool v2 = !c.v2;
        EXPECT_EQ(UseHyperVNamespaceV2(c.version, v2), c.result) << c.version;
        if (c.result == S_OK) {
            EXPECT_EQ(v2, c.v2) << c.version;
        }
    }
    bool v2 = false;
    // A null version fails the same way a malformed one does.
    EXPECT_EQ(UseHyperVNamespaceV2(nullptr, v2), E_FAIL);
}

// QuoteWqlString wraps the text in single quotes and puts a backslash before each backslash and
// single quote; double quotes and non-ASCII characters pass through as they are, so "end\" becomes
// 'end\\' and "Bob's VM" becomes 'Bob\'s VM'.
TEST(HyperVRules, WqlLiteralsEscapeBackslashesAndQuotes)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* literal;
    } cases[] = {
        {L"VM1", L"'VM1'"},
        {L"", L"''"},
        {L"Bob's VM", L"'Bob\\'s VM'"},
        {L"C:\\VMs\\test", L"'C:\\\\VMs\\\\test'"},
        {L"end\\", L"'end\\\\'"},
        {L"\\'", L"'\\\\\\''"},
        {L"say \"hi\"", L"'say \"hi\"'"},
        {L"仮想マシン", L"'仮想マシン'"},
    };
    for (const Case& c : cases) {
        const std::wstring literal = QuoteWqlString(c.text);
        EXPECT_EQ(literal, c.literal) << c.text;
        // WMI's reading of the literal gives the text back, and the literal is all it reads.
        size_t position = 0;
        std::wstring read;
        // Reading from position 0 must stop just past the closing quote; an escaped quote or a
        // trailing escaped backslash that ended the literal early would leave position short of
        // the size.
        ASSERT_TRUE(ReadWqlLiteral(literal, position, read)) << c.text;
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(position, literal.size()) << c.text;
    }
}

// Only the paused state maps to 32777; every other state, including 0 and 32773, maps to 2.
TEST(HyperVRules, APausedMachineIsResumedAnyOtherStarted)
{
    struct Case {
        WORD enabledState;
        DWORD requested;
    } cases[] = {
        {kVmEnabledStatePaused, 32777}, {kVmEnabledStateOff, 2},      {kVmEnabledStateRunning, 2},
        {kVmEnabledStateSaved, 2},      {kVmEnabledStateStarting, 2}, {0, 2},
        {32773, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(RequestedStateForStart(c.enabledState), c.requested) << c.enabledState;
}

class HyperVWmiTest : public FakeWmiTest {
protected:
    // Both fake hosts hold the same machines; hv2012 is the same host passed through
    // FirstGenerationHost and is expected to use the first-generation namespace.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FakeWmiTest::SetUp());
        FakeWmiHost host;
        host.OsVersion = L"10.0.17763";
        // Each machine is its id, display name, description, enabled state and the value its state
        // change returns. "Bob" beside "Bob's VM" and "C:VMstest" beside "C:\VMs\test" catch
        // queries whose quotes or backslashes were left unescaped, and the two "Twin" entries
        // check which match is taken.
        host.Vms = {
            {L"11111111-1111-1111-1111-111111111111", L"Web01", L"Microsoft Virtual Machine", 2, 0},
            {L"22222222-2222-2222-2222-222222222222", L"Bob's VM", L"Microsoft Virtual Machine", 3, 4096},
            {L"33333333-3333-3333-3333-333333333333", L"Bob", L"Microsoft Virtual Machine", 2, 0},
            {L"44444444-4444-4444-4444-444444444444", L"C:\\VMs\\test", L"Microsoft Virtual Machine", 32768, 0},
            {L"55555555-5555-5555-5555-555555555555", L"C:VMstest", L"Microsoft Virtual Machine", 3, 0},
            {L"66666666-6666-6666-6666-666666666666", L"Twin", L"first", 3, 0},
            {L"77777777-7777-7777-7777-777777777777", L"Twin", L"second", 2, 0},
        };
        m_fake.SetHost(L"hv2019", host);
        m_fake.SetHost(L"hv2012", FirstGenerationHost(host));
    }

    // gtest ASSERT macros need a void function, so this helper only records the failure and
    // returns null; each caller then ASSERTs on the pointer.
    std::unique_ptr<CWmiMsvmComputerSystem> Connect(const wchar_t* server)
    {
        std::unique_ptr<CWmiMsvmComputerSystem> system;
        EXPECT_EQ(ConnectHyperV(server, nullptr, nullptr, system), S_OK) << server;
        return system;
    }
};

// Connecting opens root\cimv2 first, reads the version with a single query there, then opens the
// chosen namespace. Namespace() keeps its leading backslash while the fake records the connect
// without one, hence c.ns + 1.
TEST_F(HyperVWmiTest, NamespaceIsChosenByTheServersVersion)
{
    struct Case {
        const wchar_t* server;
        const wchar_t* ns;
    } cases[] = {
        {L"hv2019", L"\\root\\virtualization\\v2"},
        {L"hv2012", L"\\root\\virtualization"},
    };
    for (const Case& c : cases) {
        m_fake.ClearCalls();
        auto system = Connect(c.server);
        ASSERT_TRUE(system);
        EXPECT_EQ(system->Namespace(), c.ns);
        EXPECT_EQ(system->ClassName(), L"Msvm_ComputerSystem");
        // Both hosts report an enumeration timeout of 10000 ms.
        EXPECT_EQ(system->EnumTimeoutMs(), 10000u);
        auto connects = m_fake.Calls(FakeWmiCallKind::Connect);
        ASSERT_EQ(connects.size(), 2u) << c.server;
        EXPECT_EQ(connects[0].Namespace, L"root\\cimv2");
        EXPECT_EQ(connects[1].Namespace, std::wstring(c.ns + 1));
        auto queries = m_fake.Calls(FakeWmiCallKind::Query);
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0].Text, L"select * from Win32_OperatingSystem where Primary=true");
    }
}

// An unreadable or empty version fails the namespace choice with E_FAIL, and a server the fake
// does not know fails with the RPC error. In every case the output pointer stays null.
TEST_F(HyperVWmiTest, AVersionThatCannotBeReadFailsTheChoice)
{
    FakeWmiHost host;
    host.OsVersion = L"6.3";
    m_fake.SetHost(L"odd", host);
    host.OsVersion = L"";
    m_fake.SetHost(L"noos", host);
    std::unique_ptr<CWmiMsvmComputerSystem> system;
    EXPECT_EQ(ConnectHyperV(L"odd", nullptr, nullptr, system), E_FAIL);
    EXPECT_EQ(ConnectHyperV(L"noos", nullptr, nullptr, system), E_FAIL);
    EXPECT_EQ(ConnectHyperV(L"nowhere", nullptr, nullptr, system), HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
    EXPECT_FALSE(system);
}

// Lookups go by display name, and WMI compares the name without regard to case.
TEST_F(HyperVWmiTest, MachinesAreFoundByTheirExactDisplayName)
{
    auto system = Connect(L"hv2019");
    ASSERT_TRUE(system);
    struct Case {
        const wchar_t* name;
        HRESULT result;
        const wchar_t* id;
        WORD state;
    } cases[] = {
        {L"Web01", S_OK, L"11111111-1111-1111-1111-111111111111", 2},
        {L"web01", S_OK, L"11111111-1111-1111-1111-111111111111", 2},  // WMI compares texts without case
        {L"Bob's VM", S_OK, L"22222222-2222-2222-2222-222222222222", 3},
        {L"Bob", S_OK, L"33333333-3333-3333-3333-333333333333", 2},
        {L"C:\\VMs\\test", S_OK, L"44444444-4444-4444-4444-444444444444", 32768},
        {L"C:VMstest", S_OK, L"55555555-5555-5555-5555-555555555555", 3},
        {L"Twin", S_OK, L"66666666-6666-6666-6666-666666666666", 3},  // the first the server returns
        {L"Bob' or ElementName='Web01", kWbemNotFound, nullptr, 0},
        {L"Nobody", kWbemNotFound, nullptr, 0},
        {L"", E_INVALIDARG, nullptr, 0},  // no name is no machine to look for
    };
    for (const Case& c : cases) {
        VmSystemInfo info;
        // Presetting the output shows that a failed lookup leaves it untouched.
        info.Name = L"unchanged";
        EXPECT_EQ(system->GetVmInfo(c.name, info), c.result) << c.name;
        if (c.result != S_OK) {
            EXPECT_EQ(info.Name, L"unchanged") << c.name;
            continue;
        }
        EXPECT_EQ(info.Name, c.id) << c.name;
        // The comparison ignores case because "web01" finds a machine whose stored name is
        // "Web01".
        EXPECT_TRUE(EqualsIgnoreAsciiCase(info.ElementName, c.name)) << c.name;
        EXPECT_EQ(info.EnabledState, c.state) << c.name;
        EXPECT_FALSE(info.Description.empty());
    }
    VmSystemInfo info;
    EXPECT_EQ(system->GetVmInfo(nullptr, info), E_INVALIDARG);
    ComPtr<IWbemClassObject> vm;
    // FindVm reports no match as S_FALSE with a null object, whereas GetVmInfo turns the same case
    // into kWbemNotFound.
    EXPECT_EQ(system->FindVm(L"Nobody", vm), S_FALSE);
    EXPECT_FALSE(vm);
}

TEST_F(HyperVWmiTest, LongTextsAreReadWhole)
{
    // Far beyond any fixed buffer a name might be thought to fit, with the characters that need escaping.
    std::wstring name;
    // 500 repeats of six characters make 3000, and the quote and backslash in each repeat are
    // escaped, so the literal grows to 4002 characters with its quotes.
    for (int i = 0; i < 500; ++i) name += L"ab'\\cd";
    const std::wstring description(5000, L'd');
    FakeWmiHost host;
    // The second machine's name is the first without its leading character, so a match on a
    // truncated name or on a name's tail would pick the wrong machine.
    host.Vms = {{std::wstring(300, L'N'), name, description, 2, 0}, {L"other", name.substr(1), L"", 3, 0}};
    m_fake.SetHost(L"long", host);
    auto system = Connect(L"long");
    ASSERT_TRUE(system);
    VmSystemInfo info;
    ASSERT_EQ(system->GetVmInfo(name.c_str(), info), S_OK);
    EXPECT_EQ(info.ElementName, name);
    EXPECT_EQ(info.Name, std::wstring(300, L'N'));
    EXPECT_EQ(info.Description, description);
    EXPECT_EQ(info.EnabledState, 2);
}

TEST_F(HyperVWmiTest, QueriesCarryTheEscapedNameAndTheEnumeratorIsSecured)
{
    auto system = Connect(L"hv2019");
    ASSERT_TRUE(system);
    m_fake.ClearCalls();
    VmSystemInfo info;
    ASSERT_EQ(system->GetVmInfo(L"Bob's VM", info), S_OK);
    auto queries = m_fake.Calls(FakeWmiCallKind::Query);
    ASSERT_EQ(queries.size(), 1u);
    // The name appears in the query only in its escaped form, and the query runs in the v2
    // namespace with no leading backslash.
    EXPECT_EQ(queries[0].Text, L"select * from Msvm_ComputerSystem where ElementName='Bob\\'s VM'");
    EXPECT_EQ(queries[0].Namespace, L"root\\virtualization\\v2");
    auto security = m_fake.Calls(FakeWmiCallKind::Security);
    // Without credentials, the single blanket set is on the enumerator: NTLM authentication,
    // impersonation, and no identity passed.
    ASSERT_EQ(security.size(), 1u) << "the enumerator";
    EXPECT_EQ(security[0].AuthnService, static_cast<DWORD>(RPC_C_AUTHN_WINNT));
    EXPECT_EQ(security[0].ImpLevel, static_cast<DWORD>(RPC_C_IMP_LEVEL_IMPERSONATE));
    EXPECT_FALSE(security[0].Identity);
}

TEST_F(HyperVWmiTest, CredentialsReachTheConnectionAndEveryBlanket)
{
    FakeWmiHost host;
    host.User = L"CORP\\admin";
    host.Password = L"p@ss word";
    host.Vms = {{L"A", L"VM", L"", 3, 0}};
    m_fake.SetHost(L"secured", host);

    std::unique_ptr<CWmiMsvmComputerSystem> system;
    // Missing or wrong credentials are refused with E_ACCESSDENIED; clearing the calls afterwards
    // leaves only those of the successful connection to check.
    EXPECT_EQ(ConnectHyperV(L"secured", nullptr, nullptr, system), E_ACCESSDENIED);
    EXPECT_EQ(ConnectHyperV(L"secured", L"CORP\\admin", L"wrong", system), E_ACCESSDENIED);
    m_fake.ClearCalls();
    ASSERT_EQ(ConnectHyperV(L"secured", L"CORP\\admin", L"p@ss word", system), S_OK);
    DWORD returnValue = 1;
    ASSERT_EQ(system->RequestVmState(L"VM", 2, returnValue), S_OK);

    // Every connection, to root\cimv2 and to the Hyper-V namespace, carries the user exactly as
    // given.
    for (const FakeWmiCall& call : m_fake.Calls(FakeWmiCallKind::Connect)) {
        EXPECT_TRUE(call.Credentials);
        EXPECT_EQ(call.User, L"CORP\\admin");
        EXPECT_EQ(call.Password, L"p@ss word");
    }
    auto security = m_fake.Calls(FakeWmiCallKind::Security);
    ASSERT_GE(security.size(), 3u) << "both services and the enumerators";
    // In each blanket identity, "CORP\admin" is split at the backslash into domain "CORP" and user
    // "admin", and the password is passed unchanged.
    for (const FakeWmiCall& call : security) {
        EXPECT_TRUE(call.Identity);
        EXPECT_EQ(call.IdentityDomain, L"CORP");
        EXPECT_EQ(call.IdentityUser, L"admin");
        EXPECT_EQ(call.IdentityPassword, L"p@ss word");
    }
}

// This runs against both namespaces: the class is fetched once, and RequestStateChange is run on
// the instance path of the machine that was found, not on the class.
TEST_F(HyperVWmiTest, StateChangeRunsOnTheMachinesPathAndReturnsItsValue)
{
    for (const wchar_t* server : {L"hv2019", L"hv2012"}) {
        auto system = Connect(server);
        ASSERT_TRUE(system);
        struct Case {
            const wchar_t* name;
            DWORD requested;
            DWORD returnValue;
            const wchar_t* id;
        } cases[] = {
            {L"Web01", 2, 0, L"11111111-1111-1111-1111-111111111111"},
            {L"Bob's VM", 2, 4096, L"22222222-2222-2222-2222-222222222222"},
            {L"C:\\VMs\\test", 32777, 0, L"44444444-4444-4444-4444-444444444444"},
        };
        for (const Case& c : cases) {
            m_fake.ClearCalls();
            // The 12345 preset proves the method's value is written out, including 0 for "Web01".
            DWORD returnValue = 12345;
            ASSERT_EQ(system->RequestVmState(c.name, c.requested, returnValue), S_OK) << c.name;
            EXPECT_EQ(returnValue, c.returnValue) << c.name;
            auto objects = m_fake.Calls(FakeWmiCallKind::GetObject);
            ASSERT_EQ(objects.size(), 1u);
            EXPECT_EQ(objects[0].Text, L"Msvm_ComputerSystem");
            auto methods = m_fake.Calls(FakeWmiCallKind::ExecMethod);
            ASSERT_EQ(methods.size(), 1u) << c.name;
            EXPECT_EQ(methods[0].Method, L"RequestStateChange");
            EXPECT_EQ(methods[0].RequestedState, static_cast<long>(c.requested));
            EXPECT_NE(methods[0].Text.find(c.id), std::wstring::npos) << methods[0].Text;
            // The path has the form namespace:Msvm_ComputerSystem.key, with the leading backslash
            // removed from the namespace.
            EXPECT_NE(methods[0].Text.find(system->Namespace().substr(1) + L":Msvm_ComputerSystem."),
                      std::wstring::npos)
                << methods[0].Text;
        }
        DWORD returnValue = 7;
        // When the machine is not found, no method runs, and the returned value keeps its prior
        // value of 7.
        EXPECT_EQ(system->RequestVmState(L"Nobody", 2, returnValue), kWbemNotFound);
        EXPECT_EQ(returnValue, 7u);
    }
}

TEST_F(HyperVWmiTest, FailuresOfTheServerComeBackAsTheyCame)
{
    FakeWmiHost host;
    host.Vms = {{L"A", L"VM", L"", 3, 0}};
    // The method's HRESULT comes back unchanged rather than being folded into a generic failure.
    host.MethodResult = static_cast<HRESULT>(WBEM_E_ACCESS_DENIED);
    m_fake.SetHost(L"nomethod", host);
    host.MethodResult = S_OK;
    // A host whose only namespace is root\cimv2 passes the version query, then fails to open the
    // Hyper-V namespace with WBEM_E_INVALID_NAMESPACE.
    host.Namespaces = {L"root\\cimv2"};
    m_fake.SetHost(L"nohyperv", host);

    auto system = Connect(L"nomethod");
    ASSERT_TRUE(system);
    DWORD returnValue = 0;
    EXPECT_EQ(system->RequestVmState(L"VM", 2, returnValue), static_cast<HRESULT>(WBEM_E_ACCESS_DENIED));

    std::unique_ptr<CWmiMsvmComputerSystem> none;
    EXPECT_EQ(ConnectHyperV(L"nohyperv", nullptr, nullptr, none), static_cast<HRESULT>(WBEM_E_INVALID_NAMESPACE));
    EXPECT_FALSE(none);
}

} // namespace
