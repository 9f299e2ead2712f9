// CWmiBase and the root\cimv2 classes against the platform's own WMI.

#include "wmi/WmiBase.h"
#include "wmi/WmiWin32BaseBoard.h"
#include "wmi/WmiWin32OpSys.h"
#include "wmi/WmiWin32Processor.h"
#include "support/RunTogether.h"

#include "base/RegKeyEx.h"
#include "base/ScopedComInit.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A class of any namespace, as the Hyper-V classes are.
class CWmiTestClass : public CWmiBase {
public:
    // The class name is empty because these tests only use the base's queries and method calls,
    // never a class of their own.
    explicit CWmiTestClass(const wchar_t* ns) : CWmiBase(ns, L"") {}
};

class WmiBaseTest : public testing::Test {
protected:
    // As a member, the COM initialisation is constructed before each test body and released after
    // it.
    ScopedComInit m_com{COINIT_MULTITHREADED};
};

// Only the first backslash splits the name: with none, the domain is empty; with a leading one, it
// is dropped; and both outputs are always overwritten, as the "old" presets show.
TEST(WmiUserName, SplitsAtTheFirstBackslash)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* domain;
        const wchar_t* user;
    };
    const Case cases[] = {
        {L"CORP\\admin", L"CORP", L"admin"},
        {L"admin", L"", L"admin"},
        {L"CORP\\sub\\admin", L"CORP", L"sub\\admin"},
        {L"\\admin", L"", L"admin"},
        {L"CORP\\", L"CORP", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring domain = L"old", user = L"old";
        SplitWmiUserName(c.name, domain, user);
        EXPECT_EQ(domain, c.domain) << c.name;
        EXPECT_EQ(user, c.user) << c.name;
    }
}

// "." is kept in the server path as given, while a null or empty server becomes "localhost".
TEST_F(WmiBaseTest, ConnectsToThisComputerByDotOrByDefault)
{
    struct Case {
        const wchar_t* server;
        const wchar_t* path;
    };
    const Case cases[] = {
        {L".", L"\\\\.\\root\\cimv2"},
        {nullptr, L"\\\\localhost\\root\\cimv2"},
        {L"", L"\\\\localhost\\root\\cimv2"},
    };
    for (const Case& c : cases) {
        CWmiWin32OpSys os;
        ASSERT_EQ(os.Connect(c.server, nullptr, nullptr), S_OK) << c.path;
        EXPECT_TRUE(os.IsConnected());
        EXPECT_EQ(os.ServerPath(), c.path);
        EXPECT_EQ(os.Namespace(), L"\\root\\cimv2");
        EXPECT_EQ(os.ClassName(), L"Win32_OperatingSystem");
        EXPECT_EQ(os.EnumTimeoutMs(), CWmiBase::kDefaultEnumTimeoutMs);
    }
}

// A failed connect leaves no connection behind, so a later query returns E_UNEXPECTED rather than
// reaching WMI.
TEST_F(WmiBaseTest, MissingNamespaceFailsAndLeavesNoConnection)
{
    CWmiTestClass missing(L"\\root\\no_such_namespace");
    HRESULT hr = missing.Connect(L".", nullptr, nullptr);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_FALSE(missing.IsConnected());
    ComPtr<IWbemClassObject> object;
    EXPECT_EQ(missing.QueryFirst(L"select * from Win32_OperatingSystem", object), E_UNEXPECTED);
}

TEST_F(WmiBaseTest, ReconnectReplacesTheEarlierConnection)
{
    CWmiTestClass wmi(L"\\root\\cimv2");
    ASSERT_EQ(wmi.Connect(L".", nullptr, nullptr), S_OK);
    // The second connect replaces the first, so the path shows localhost, and queries keep working
    // on the new connection.
    ASSERT_EQ(wmi.Connect(nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(wmi.ServerPath(), L"\\\\localhost\\root\\cimv2");
    ComPtr<IWbemClassObject> os;
    EXPECT_EQ(wmi.QueryFirst(L"select * from Win32_OperatingSystem where Primary=true", os), S_OK);
}

TEST_F(WmiBaseTest, OperatingSystemMatchesThePlatformVersion)
{
    CWmiWin32OpSys os;
    ASSERT_EQ(os.Connect(L".", nullptr, nullptr), S_OK);
    OsInfo info;
    ASSERT_EQ(os.GetOsInfo(info), S_OK);

    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExW(&version));
    // The version is major.minor.build, and the build number alone matches the third part.
    EXPECT_EQ(info.Version, Format(L"%lu.%lu.%lu", version.dwMajorVersion, version.dwMinorVersion,
                                   version.dwBuildNumber));
    EXPECT_EQ(info.BuildNumber, Format(L"%lu", version.dwBuildNumber));
    EXPECT_FALSE(info.Caption.empty());

    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_GT(info.TotalPhysicalMemory, 0u);
    // The same memory seen two ways; they may differ by what firmware reserves, never by a factor.
    EXPECT_LE(info.TotalPhysicalMemory, memory.ullTotalPhys * 2);
    EXPECT_GE(info.TotalPhysicalMemory, memory.ullTotalPhys / 2);

    std::wstring versionOnly;
    EXPECT_EQ(os.GetVersion(versionOnly), S_OK);
    EXPECT_EQ(versionOnly, info.Version);
}

TEST_F(WmiBaseTest, ProcessorAndBaseBoardAreRead)
{
    CWmiWin32Processor processor;
    ASSERT_EQ(processor.Connect(L".", nullptr, nullptr), S_OK);
    ProcessorInfo cpu;
    ASSERT_EQ(processor.GetProcessorInfo(cpu), S_OK);
    EXPECT_FALSE(cpu.Name.empty());
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    // The WMI logical processor count must equal the platform's count, and the data width is 32 or
    // 64.
    EXPECT_EQ(cpu.NumberOfLogicalProcessors, system.dwNumberOfProcessors);
    EXPECT_TRUE(cpu.DataWidth == 32 || cpu.DataWidth == 64) << cpu.DataWidth;

    CWmiWin32BaseBoard board;
    ASSERT_EQ(board.Connect(L".", nullptr, nullptr), S_OK);
    BaseBoardInfo info;
    HRESULT hr = board.GetBaseBoardInfo(info);
    // S_FALSE is accepted as well as S_OK, so a machine whose board information is not found does
    // not fail the test.
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
}

TEST_F(WmiBaseTest, QueryWithoutResultIsNoError)
{
    CWmiTestClass wmi(L"\\root\\cimv2");
    ASSERT_EQ(wmi.Connect(L".", nullptr, nullptr), S_OK);
    ComPtr<IWbemClassObject> object;
    // 4294967295 is the largest 32-bit value; no process is expected to have it as its id, so the
    // query matches nothing.
    EXPECT_EQ(wmi.QueryFirst(L"select * from Win32_Process where ProcessId=4294967295", object), S_FALSE);
    EXPECT_FALSE(object);
    std::vector<ComPtr<IWbemClassObject>> all(3);
    // QueryAll empties the three-element vector it was given and still returns S_OK when nothing
    // matches.
    EXPECT_EQ(wmi.QueryAll(L"select * from Win32_Process where ProcessId=4294967295", all), S_OK);
    EXPECT_TRUE(all.empty());
}

TEST_F(WmiBaseTest, QueryAllReturnsEveryMatch)
{
    CWmiTestClass wmi(L"\\root\\cimv2");
    ASSERT_EQ(wmi.Connect(L".", nullptr, nullptr), S_OK);
    std::vector<ComPtr<IWbemClassObject>> self;
    // Exactly one process matches this process's own id, and its ProcessId reads back as a 32-bit
    // number.
    ASSERT_EQ(wmi.QueryAll(Format(L"select * from Win32_Process where ProcessId=%lu", GetCurrentProcessId()), self),
              S_OK);
    ASSERT_EQ(self.size(), 1u);
    DWORD pid = 0;
    EXPECT_EQ(CWmiBase::GetUInt32(self[0].Get(), L"ProcessId", pid), S_OK);
    EXPECT_EQ(pid, GetCurrentProcessId());

    std::vector<ComPtr<IWbemClassObject>> processes;
    ASSERT_EQ(wmi.QueryAll(L"select * from Win32_Process", processes), S_OK);
    EXPECT_GT(processes.size(), 1u);
}

TEST_F(WmiBaseTest, BrokenQueryFails)
{
    CWmiTestClass wmi(L"\\root\\cimv2");
    ASSERT_EQ(wmi.Connect(L".", nullptr, nullptr), S_OK);
    ComPtr<IWbemClassObject> object;
    // A malformed WQL statement fails and leaves the object null.
    HRESULT hr = wmi.QueryFirst(L"select from where", object);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_FALSE(object);
}

TEST_F(WmiBaseTest, PropertyReadersConvertAndReportMissingProperties)
{
    CWmiTestClass wmi(L"\\root\\cimv2");
    ASSERT_EQ(wmi.Connect(L".", nullptr, nullptr), S_OK);
    ComPtr<IWbemClassObject> os;
    ASSERT_EQ(wmi.QueryFirst(L"select * from Win32_OperatingSystem where Primary=true", os), S_OK);

    std::wstring text = L"old";
    // Both readers report a missing property as kWbemNotFound.
    EXPECT_EQ(CWmiBase::GetString(os.Get(), L"No_Such_Property", text), kWbemNotFound);
    DWORD number = 7;
    EXPECT_EQ(CWmiBase::GetUInt32(os.Get(), L"No_Such_Property", number), kWbemNotFound);

    // A number read as text, and a text that is no number read as a number.
    std::wstring build;
    ASSERT_EQ(CWmiBase::GetString(os.Get(), L"BuildNumber", build), S_OK);
    ULONGLONG parsed = 0;
    // GetUInt64 parses the text BuildNumber property, and printing the result back must give the
    // same text; text that is no number fails as kWbemTypeMismatch and leaves the 5 in place.
    ASSERT_EQ(CWmiBase::GetUInt64(os.Get(), L"BuildNumber", parsed), S_OK);
    EXPECT_EQ(Format(L"%llu", parsed), build);
    ULONGLONG notNumber = 5;
    EXPECT_EQ(CWmiBase::GetUInt64(os.Get(), L"Caption", notNumber), kWbemTypeMismatch);
    EXPECT_EQ(notNumber, 5u);

    std::wstring path;
    // The instance path names the class, and GetObject on that path must return an instance with
    // the same caption.
    ASSERT_EQ(CWmiBase::GetPath(os.Get(), path), S_OK);
    EXPECT_NE(path.find(L"Win32_OperatingSystem"), std::wstring::npos) << path;

    // The instance found by its path is the same one.
    ComPtr<IWbemClassObject> again;
    ASSERT_EQ(wmi.GetObject(path, again), S_OK);
    std::wstring caption1, caption2;
    EXPECT_EQ(CWmiBase::GetString(os.Get(), L"Caption", caption1), S_OK);
    EXPECT_EQ(CWmiBase::GetString(again.Get(), L"Caption", caption2), S_OK);
    EXPECT_EQ(caption1, caption2);
}

// Method calls as the Hyper-V classes make them: in-parameters spawned from the class, filled with PutProperty,
// ExecMethod, ReturnValue read from the out-parameters. The registry provider serves as the method.
TEST_F(WmiBaseTest, ExecMethodPassesInParametersAndReturnsOutParameters)
{
    // The process id in the key name keeps concurrent test runs from sharing a key.
    const std::wstring subKey = Format(L"Software\\GavelinTests\\Wmi-%lu", GetCurrentProcessId());
    const std::wstring stored = L"値 value";
    {
        CRegKeyEx key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, subKey.c_str(), KEY_ALL_ACCESS), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString(L"Probe", stored), ERROR_SUCCESS);
    }

    CWmiTestClass wmi(L"\\root\\default");
    ASSERT_EQ(wmi.Connect(L".", nullptr, nullptr), S_OK);
    ComPtr<IWbemClassObject> in;
    ASSERT_EQ(wmi.SpawnMethodInParameters(L"StdRegProv", L"GetStringValue", in), S_OK);
    ASSERT_TRUE(in);
    VARIANT root;
    VariantInit(&root);
    // This integer VARIANT is filled in by hand; a VT_I4 holds no allocation to release.
    root.vt = VT_I4;
    root.lVal = static_cast<LONG>(0x80000001);  // HKEY_CURRENT_USER
    EXPECT_EQ(CWmiBase::PutProperty(in.Get(), L"hDefKey", root), S_OK);
    ScopedVariant name(subKey.c_str());
    EXPECT_EQ(CWmiBase::PutProperty(in.Get(), L"sSubKeyName", name.Get()), S_OK);
    ScopedVariant valueName(L"Probe");
    EXPECT_EQ(CWmiBase::PutProperty(in.Get(), L"sValueName", valueName.Get()), S_OK);

    ComPtr<IWbemClassObject> out;
    // ExecMethod is called with the class name and the spawned, filled in-parameters, and the
    // provider's ReturnValue of 0 plus sValue carry the result back.
    ASSERT_EQ(wmi.ExecMethod(L"StdRegProv", L"GetStringValue", in.Get(), out), S_OK);
    ASSERT_TRUE(out);
    DWORD returnValue = 99;
    EXPECT_EQ(CWmiBase::GetUInt32(out.Get(), L"ReturnValue", returnValue), S_OK);
    EXPECT_EQ(returnValue, 0u);
    std::wstring value;
    EXPECT_EQ(CWmiBase::GetString(out.Get(), L"sValue", value), S_OK);
    EXPECT_EQ(value, stored);

    // The test key is deleted with its whole tree so that no probe key stays behind in the user's
    // registry.
    RegDeleteTreeW(HKEY_CURRENT_USER, subKey.c_str());
}

TEST_F(WmiBaseTest, UnknownMethodFails)
{
    CWmiTestClass wmi(L"\\root\\default");
    ASSERT_EQ(wmi.Connect(L".", nullptr, nullptr), S_OK);
    ComPtr<IWbemClassObject> in;
    // An unknown method on a known class and an unknown class both fail when the in-parameters are
    // spawned.
    HRESULT hr = wmi.SpawnMethodInParameters(L"StdRegProv", L"NoSuchMethod", in);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    hr = wmi.SpawnMethodInParameters(L"No_Such_Class", L"GetStringValue", in);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
}

TEST(WmiTurns, ConnectionsFromManyThreadsTakeTurns)
{
    // WMI runs inside this process under Wine: threads that connect and read at once crash it unless they take turns.
    constexpr int kThreads = 12;
    constexpr int kRounds = 5;
    std::atomic<int> read{0};
    // Each thread initialises COM for itself and counts only rounds where connecting, reading and
    // a non-empty version all succeed.
    RunTogether(kThreads, 60000, [&](int) {
        ScopedComInit com(COINIT_MULTITHREADED);
        for (int round = 0; round < kRounds; ++round) {
            CWmiWin32OpSys os;
            OsInfo info;
            if (os.Connect(L".", nullptr, nullptr) == S_OK && os.GetOsInfo(info) == S_OK && !info.Version.empty())
                ++read;
        }
    });
    // All 12 threads times 5 rounds, 60 reads, must succeed.
    EXPECT_EQ(read.load(), kThreads * kRounds);
}

} // namespace
