// The agent's settings under the local machine's key and the "Install" switch that stores the key code.

#include "agent/GVAgentSvcModule.h"
#include "agent/GVAgentSvrConfig.h"
#include "agent/KeyCodeCipher.h"
#include "agent/KeyCodeInstaller.h"
#include "protocol/CryptProvider.h"
#include "service/ServiceLog.h"
#include "support/RecordingEventSink.h"
#include "support/ScratchMachineRegistry.h"

#include "base/RegKeyEx.h"

#include <gtest/gtest.h>

#include <aclapi.h>

namespace {

// Each test builds its own scratch registry in m_machine, so the tests start without a settings
// key and leave nothing behind.
class AgentSettingsTest : public testing::Test {
protected:
    // The provider is found through the real local machine's key, which the scratch registry hides; the process
    // opens it once and keeps it, as the service does.
    static void SetUpTestSuite()
    {
        HCRYPTPROV provider = 0;
        // SetUpTestSuite runs before the first fixture and its scratch registry exist, so the
        // provider and the computer name are read from the real local machine's key.
        ASSERT_EQ(CCryptProvider::Shared(provider), S_OK);
        ASSERT_EQ(GetComputerNameText(s_computerName), S_OK);
    }

    // Wine reads the computer name from the local machine's key; the scratch copy answers with the real name.
    void MirrorComputerName()
    {
        for (const wchar_t* path : {L"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                                    L"System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName"}) {
            CRegKeyEx key;
            // A fatal failure here only leaves this helper; the install test still goes on to
            // compare the computer name, and that check fails instead.
            ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS);
            ASSERT_EQ(key.SetString(L"ComputerName", s_computerName), ERROR_SUCCESS);
        }
    }

    // EXPECT_EQ and not ASSERT_EQ, because a googletest fatal assertion can only stand in a
    // function that returns void.
    CRegKeyEx CreateSettingsKey()
    {
        CRegKeyEx key;
        EXPECT_EQ(key.Create(HKEY_LOCAL_MACHINE, kAgentSettingsKey), ERROR_SUCCESS);
        return key;
    }
    // Writes the bytes with the given type and length, so a test can store values of the wrong
    // type or size.
    static void SetRaw(CRegKeyEx& key, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        ASSERT_EQ(key.SetValue(name, type, data, bytes), ERROR_SUCCESS);
    }
    // The values Load gives when the settings key is missing or holds no key code it could
    // decipher: port 8147, log level 3 and empty text.
    static void ExpectDefaults(const CGVAgentSvrConfig& config)
    {
        EXPECT_EQ(config.Port, 8147u);
        EXPECT_EQ(config.LogLevel, 3u);
        EXPECT_EQ(config.BindAddress, L"");
        EXPECT_EQ(config.LogFile, L"");
        EXPECT_EQ(config.Key, L"");
    }

    ScratchMachineRegistry m_machine;
    static std::wstring s_computerName;
};

std::wstring AgentSettingsTest::s_computerName;

TEST_F(AgentSettingsTest, MissingKeyGivesTheDefaults)
{
    // "HOST" is the computer name the key code is read with; a key code enciphered for another
    // name cannot be deciphered.
    CGVAgentSvrConfig config = CGVAgentSvrConfig::Load(L"HOST");
    ExpectDefaults(config);
    EXPECT_EQ(config.KeyState, KeyCodeState::None);
    EXPECT_TRUE(config.KeyCodeUsable());
}

TEST_F(AgentSettingsTest, StoredKeyCodeUnlocksTheOtherSettings)
{
    CRegKeyEx key = CreateSettingsKey();
    // These values are read only because a key code is stored below; without one, Load keeps the
    // defaults.
    key.SetDWORD(L"LogLevel", 1);
    key.SetString(L"BindAddress", L"127.0.0.1");
    key.SetString(L"LogFile", L"C:\\agent.log");
    // 0x10000 + 9147 is 74683; only its low 16 bits reach TcpPort, which gives 9147.
    key.SetDWORD(L"Port", 0x10000 + 9147);  // only the low 16 bits are the port
    // StoreKeyCode fails without the settings key, so the key is created first.
    ASSERT_EQ(StoreKeyCode(L"secret", L"HOST"), S_OK);

    CGVAgentSvrConfig config = CGVAgentSvrConfig::Load(L"HOST");
    EXPECT_EQ(config.KeyState, KeyCodeState::Deciphered);
    EXPECT_EQ(config.Key, L"secret");
    EXPECT_EQ(config.LogLevel, 1u);
    EXPECT_EQ(config.BindAddress, L"127.0.0.1");
    EXPECT_EQ(config.LogFile, L"C:\\agent.log");
    EXPECT_EQ(config.TcpPort(), 9147);
}

TEST_F(AgentSettingsTest, WithoutStoredKeyCodeTheOtherSettingsAreNotRead)
{
    // Agents installed without a key code have always listened on 8147 whatever the Port value says.
    CRegKeyEx key = CreateSettingsKey();
    // These would change the port and the log level if they were read; ExpectDefaults shows they
    // are not.
    key.SetDWORD(L"Port", 9147);
    key.SetDWORD(L"LogLevel", 0);
    CGVAgentSvrConfig config = CGVAgentSvrConfig::Load(L"HOST");
    ExpectDefaults(config);
    EXPECT_EQ(config.KeyState, KeyCodeState::None);
    EXPECT_TRUE(config.KeyCodeUsable());
}

TEST_F(AgentSettingsTest, UnreadableKeyCodeKeepsDefaultsAndRefusesRequests)
{
    std::wstring fromOtherComputer;
    // Enciphered for "OTHER-HOST", so deciphering it with "HOST" fails.
    ASSERT_EQ(EncipherKeyCode(L"OTHER-HOST", L"secret", fromOtherComputer), S_OK);
    const DWORD number = 5;
    // Each byte count includes the two-byte terminator, e.g. "!!!!" is five wide characters, ten
    // bytes.
    struct Case {
        const char* name;
        DWORD type;
        const void* data;
        DWORD bytes;
    } cases[] = {
        {"written on another computer", REG_SZ, fromOtherComputer.c_str(),
         static_cast<DWORD>((fromOtherComputer.size() + 1) * 2)},
        {"not Base64", REG_SZ, L"!!!!", 10},
        {"cut short", REG_SZ, L"rH5/n5", 14},
        {"a number", REG_DWORD, &number, 4},
    };
    for (const Case& c : cases) {
        CRegKeyEx key = CreateSettingsKey();
        // With a key code that cannot be deciphered, Port stays 8147, as with no key code at all.
        key.SetDWORD(L"Port", 9147);
        SetRaw(key, L"Key", c.type, c.data, c.bytes);
        CGVAgentSvrConfig config = CGVAgentSvrConfig::Load(L"HOST");
        ExpectDefaults(config);
        EXPECT_EQ(config.KeyState, KeyCodeState::Undecipherable) << c.name;
        // An unusable key code means every request is refused, unlike the missing key code, which
        // accepts clients that send the empty one.
        EXPECT_FALSE(config.KeyCodeUsable()) << c.name;
    }
}

TEST_F(AgentSettingsTest, EmptyStoredKeyCodeReadsLikeAMissingOne)
{
    // A settings key made by hand with an empty "Key" is the empty key code the clients speak by default, not a key
    // code that cannot be deciphered.
    struct Case {
        const char* name;
        // Two bytes is the terminator alone; zero bytes is a value with no data at all.
        DWORD bytes;
    } cases[] = {{"terminator only", 2}, {"no bytes at all", 0}};
    for (const Case& c : cases) {
        CRegKeyEx key = CreateSettingsKey();
        key.SetDWORD(L"Port", 9147);
        SetRaw(key, L"Key", REG_SZ, L"", c.bytes);
        CGVAgentSvrConfig config = CGVAgentSvrConfig::Load(L"HOST");
        ExpectDefaults(config);
        EXPECT_EQ(config.KeyState, KeyCodeState::None) << c.name;
        EXPECT_TRUE(config.KeyCodeUsable()) << c.name;
    }
}

TEST_F(AgentSettingsTest, StartLogsWhatTheKeyCodeStateMeans)
{
    ScopedRecordingSink sink;
    ServiceLogSettings log;
    log.eventSource = L"GVAGENTSVC";
    // Even at this level both messages are recorded once each, while a deciphered key code logs
    // nothing.
    ConfigureServiceLog(log);  // the default level: errors only
    struct Case {
        KeyCodeState state;
        const wchar_t* logged;
    } cases[] = {
        {KeyCodeState::None, L"every client that sends the empty key code is accepted"},
        {KeyCodeState::Undecipherable, L"every request is refused"},
        {KeyCodeState::Deciphered, nullptr},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count and the empty check only see what this case logged.
        sink->Clear();
        // Only KeyState is set; the other fields keep their defaults.
        CGVAgentSvrConfig config;
        config.KeyState = c.state;
        LogKeyCodeState(config);
        if (c.logged) {
            EXPECT_EQ(sink->Count(c.logged), 1u) << c.logged;
        } else {
            EXPECT_TRUE(sink->Events().empty());
        }
    }
    // Restores the default log settings so later tests do not log through this event source.
    ConfigureServiceLog(ServiceLogSettings());
}

TEST_F(AgentSettingsTest, NumbersAreReadAsFourBytesWhateverTheirType)
{
    CRegKeyEx key = CreateSettingsKey();
    // Stored so that Load reads Port at all.
    ASSERT_EQ(StoreKeyCode(L"secret", L"HOST"), S_OK);
    const DWORD port = 9147;
    const WORD shortValue = 2;
    struct Case {
        const char* name;
        DWORD type;
        const void* data;
        DWORD bytes;
        DWORD expected;
    } cases[] = {
        {"REG_DWORD", REG_DWORD, &port, 4, 9147},
        {"REG_BINARY of four bytes", REG_BINARY, &port, 4, 9147},
        {"two bytes", REG_BINARY, &shortValue, 2, 8147},
        {"text", REG_SZ, L"9147", 10, 8147},
    };
    for (const Case& c : cases) {
        // Overwrites Port in each case while the stored key code stays.
        SetRaw(key, L"Port", c.type, c.data, c.bytes);
        EXPECT_EQ(CGVAgentSvrConfig::Load(L"HOST").Port, c.expected) << c.name;
    }
}

TEST_F(AgentSettingsTest, KeyArgumentFollowsTheFirstKeySwitch)
{
    // The first /Key, with a slash and in any case, takes the next argument; "-Key" is not
    // matched, and without a /Key the key code is empty with S_OK; a /Key with nothing after it
    // gives E_FAIL.
    struct Case {
        std::vector<std::wstring> arguments;
        HRESULT hr;
        const wchar_t* keyCode;
    } cases[] = {
        {{L"/Install", L"/Key", L"abc"}, S_OK, L"abc"},
        {{L"/Key", L"abc", L"/Install"}, S_OK, L"abc"},
        {{L"/install", L"/KEY", L"A b"}, S_OK, L"A b"},
        {{L"/Install", L"/Key", L"first", L"/Key", L"second"}, S_OK, L"first"},
        {{L"/Install"}, S_OK, L""},
        {{L"/Install", L"-Key", L"abc"}, S_OK, L""},
        {{L"/Install", L"/Key"}, E_FAIL, L"kept"},
    };
    for (const Case& c : cases) {
        // "kept" shows whether FindKeyCodeArgument wrote the key code; only the E_FAIL case leaves
        // it.
        std::wstring keyCode = L"kept";
        EXPECT_EQ(FindKeyCodeArgument(c.arguments, keyCode), c.hr);
        EXPECT_EQ(keyCode, c.keyCode);
    }
}

TEST_F(AgentSettingsTest, StoringKeepsTheFirst128Characters)
{
    CreateSettingsKey();
    std::wstring keyCode;
    // Cycles through A to Z: i = 26 gives 'A' again, so 200 characters.
    for (int i = 0; i < 200; ++i) keyCode.push_back(static_cast<wchar_t>(L'A' + i % 26));
    ASSERT_EQ(StoreKeyCode(keyCode, L"HOST"), S_OK);
    // Load gives back only the first 128 characters of what was stored.
    EXPECT_EQ(CGVAgentSvrConfig::Load(L"HOST").Key, keyCode.substr(0, 128));
}

TEST_F(AgentSettingsTest, StoringNeedsTheSettingsKey)
{
    EXPECT_EQ(StoreKeyCode(L"secret", L"HOST"), E_FAIL);
    CRegKeyEx key;
    // The settings key is still missing, so StoreKeyCode created nothing on its way to E_FAIL.
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, kAgentSettingsKey), ERROR_FILE_NOT_FOUND) << "nothing is created";
}

TEST_F(AgentSettingsTest, StoringRestrictsTheSettingsKeyToSystemAndAdministrators)
{
    CreateSettingsKey();
    ASSERT_EQ(StoreKeyCode(L"secret", L"HOST"), S_OK);
    CRegKeyEx key;
    // READ_CONTROL is needed to read the key's security descriptor.
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kAgentSettingsKey, KEY_READ | READ_CONTROL), ERROR_SUCCESS);
    DWORD size = 0;
    // The first call has no buffer and only reports the size needed; its result is not checked.
    RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> buffer(size);
    ASSERT_EQ(RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, buffer.data(), &size), ERROR_SUCCESS);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(buffer.data(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    // Exactly two entries, both access-allowed, and the loop needs one for each identity, so no
    // one else is granted access.
    ASSERT_EQ(dacl->AceCount, 2);
    BYTE systemSid[SECURITY_MAX_SID_SIZE], adminsSid[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof(systemSid), adminsSize = sizeof(adminsSid);
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize));
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, adminsSid, &adminsSize));
    bool system = false, admins = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        // SidStart is where the SID begins inside the entry.
        PSID sid = &ace->SidStart;
        system = system || EqualSid(sid, systemSid);
        admins = admins || EqualSid(sid, adminsSid);
    }
    EXPECT_TRUE(system);
    EXPECT_TRUE(admins);
}

// The switches of the program that touch nothing outside the scratch registry.
class TestableAgentModule : public CGVAgentSvcModule {
public:
    using CGVAgentSvcModule::ParseCommandLine;
};

TEST_F(AgentSettingsTest, InstallSwitchStoresBeforeAnythingElse)
{
    CreateSettingsKey();
    // Without the mirror, the computer name read inside the scratch registry would not match the
    // real one, and the stored key code would be read with another name.
    MirrorComputerName();
    std::wstring computerName;
    ASSERT_EQ(GetComputerNameText(computerName), S_OK);
    ASSERT_EQ(computerName, s_computerName);
    TestableAgentModule module;

    HRESULT result = S_OK;
    // "/Key" with nothing after it fails the store, so ParseCommandLine ends the program with
    // E_FAIL and nothing is stored.
    EXPECT_TRUE(module.ParseCommandLine({L"/Install", L"/Key"}, result)) << "a failed store ends the program";
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(CGVAgentSvrConfig::Load(computerName).KeyState, KeyCodeState::None);

    // Without another switch the program runs; the key code itself is never taken for a switch.
    EXPECT_FALSE(module.ParseCommandLine({L"-install", L"/Key", L"/Service"}, result));
    CGVAgentSvrConfig config = CGVAgentSvrConfig::Load(computerName);
    EXPECT_EQ(config.KeyState, KeyCodeState::Deciphered);
    EXPECT_EQ(config.Key, L"/Service");
}

} // namespace
