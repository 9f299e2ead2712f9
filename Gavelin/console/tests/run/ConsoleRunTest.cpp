// GavelinConsole.exe run as a script runs it: prepared registry, a program tree with the kit's plug-ins, output on a
// pipe or in a file, the full exit code.
#include "harness/ConsoleHarness.h"

#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "model/ResultCodes.h"
#include "support/RawRegistry.h"
#include "support/TestPaths.h"
#include "kit/TestPluginLog.h"

#include "generated/ConsoleKitIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

// Expected at the start of every output that is not silent; its lines end in "\n" alone, unlike
// result lines.
const std::wstring kBanner = L"Gavelin Console Utility Version 3.01\nCopyright (C) Tanwick\n\n";

// The output as text, each result line's time replaced by "T" and the result lines sorted, so that runs compare
// whole whatever the clock and the order in which the workers finished.
std::wstring Normalize(const std::wstring& output)
{
    // Each line keeps its terminator; lines without a time stay in head in their order, timed ones
    // are appended afterwards in sorted order.
    std::wstring head;
    std::vector<std::wstring> results;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find(L'\n', start);
        end = end == std::wstring::npos ? output.size() : end + 1;
        std::wstring line = output.substr(start, end - start);
        start = end;
        // A line is timed when it starts "dd:dd:dd "; "12:34:56 電源オン SV1..." becomes "T 電源オン
        // SV1...", since substr(8) keeps the space. The size test guards index 8.
        const bool timed = line.size() > 9 && iswdigit(line[0]) && iswdigit(line[1]) && line[2] == L':' &&
                           iswdigit(line[3]) && iswdigit(line[4]) && line[5] == L':' && iswdigit(line[6]) &&
                           iswdigit(line[7]) && line[8] == L' ';
        if (timed) {
            results.push_back(L"T" + line.substr(8));
        } else {
            head += line;
        }
    }
    std::sort(results.begin(), results.end());
    for (const std::wstring& line : results) head += line;
    return head;
}

std::wstring Usage()
{
    // The help text has to match character for character after decoding, including the blank lines
    // before the examples.
    return L"GavelinConsole [[/?] [/S] [/U] [/ON:タイプ ターゲット] [/OFF:タイプ ターゲット] "
           L"[/REBOOT:タイプ ターゲット] [/LOGOFF:タイプ ターゲット] [/SUSPEND:タイプ ターゲット] "
           L"[/HIBERNATE:タイプ ターゲット]]\n\n"
           L"/?          ヘルプ(このメッセージ)を表示します。\n"
           L"/S          サイレントモードで実行します。\n"
           L"/U          ユニコード文字を直接コンソールに出力します。\n"
           L"/ON         指定したターゲットの電源をオンにします。\n"
           L"/OFF        指定したターゲットの電源をオフにします。\n"
           L"/REBOOT     指定したターゲットを再起動します。\n"
           L"/LOGOFF     指定したターゲットをログオフします。\n"
           L"/SUSPEND    指定したターゲットをスリープ状態にします。\n"
           L"/HIBERNATE  指定したターゲットを休止状態にします。\n"
           L"タイプ      ターゲットのタイプを指定します。\n"
           L"            group  グループ\n"
           L"            host   ホスト\n"
           L"ターゲット  操作の対象を指定します。\n\n\n"
           L"(例) AグループとBグループの電源をオンにする場合\n"
           L"  GavelinConsole /ON:group AB\n"
           L"(例) ホスト /Servers/SV1 の電源をオンにする場合\n"
           L"  GavelinConsole /ON:host \"/Servers/SV1\"\n";
}

// A bad id fails the test through EXPECT and yields GUID_NULL.
GUID KitId(const wchar_t* text)
{
    GUID id = GUID_NULL;
    EXPECT_EQ(S_OK, GuidFromString(text, &id));
    return id;
}

CHost KitHost(const wchar_t* displayName, const wchar_t* hostName, DWORD groups, const wchar_t* moduleOption = L"")
{
    CHost host;
    host.DisplayName = displayName;
    host.HostName = hostName;
    host.GroupFlag = groups;
    host.IPAddress = 0x7F000001;
    host.BroadcastAddress = 0x7F0000FF;
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::copy(std::begin(mac), std::end(mac), host.MACAddress);
    host.ModuleId = KitId(kConsoleKitModuleId);
    host.ModuleOption = moduleOption;
    return host;
}

class ConsoleRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both kit plug-ins are copied before any test runs the console.
        m_tree.AddPlugin(L"GavelinModule", BuildPath(L"Gavelin\\console\\tests\\run\\kit\\ConsoleKitModule.dll"));
        m_tree.AddPlugin(L"MagicPacketSender",
                         BuildPath(L"Gavelin\\console\\tests\\run\\kit\\ConsoleKitSender.dll"));
    }

    // The settings and hosts most cases share: the kit sender for every broadcast address, one worker, no log.
    void PrepareStandardUser(ConsoleUserKey& key)
    {
        // The default sender entries are removed so the kit sender is the only one left.
        key.Settings.MagicPacketSenders.clear();
        CMagicPacketSenderSetting entry;
        entry.SenderId = KitId(kConsoleKitSenderId);
        entry.SetDisplayName(L"kit");
        key.Settings.MagicPacketSenders.push_back(entry);
        // One worker, as the shared comment says.
        key.Settings.ActionThreads = 1;
        key.Settings.EnableActionLog = 0;
        // Groups by flag bit: SV1 is A (0x1), SV2 B (0x2), SV3 C (0x4), ホスト1 D (0x8); "AB" thus
        // selects SV1 and SV2.
        key.AddHost(KitHost(L"SV1", L"sv1-name", 0x1), L"/Servers");
        key.AddHost(KitHost(L"SV2", L"sv2-name", 0x2), L"/Servers");
        // SV3's module option makes it the failing host that several cases expect with 失敗
        // (0xA0049999).
        key.AddHost(KitHost(L"SV3", L"sv3-name", 0x4, L"RESULT=0xA0049999"), L"/Servers");
        key.AddHost(KitHost(L"ホスト1", L"jp-host", 0x8), L"/サーバー/第1棟");
    }

    ScratchFolder m_scratch;
    // Declared after m_scratch, whose folder holds the log; Events(L"call") counts the plug-in
    // calls of a run.
    CTestPluginLog m_log{m_scratch.Path(L"plugins.log")};
    ConsoleTree m_tree;
};

struct EdgeCase {
    const char* Name;
    // Runs after PrepareStandardUser, so it may override settings or add hosts before they are
    // saved.
    std::function<void(ConsoleUserKey&)> Prepare;  // after the standard user, before the settings are saved
    std::vector<std::wstring> Arguments;
    DWORD ExitCode;
    std::wstring Output;  // normalized
    // The number of "call" events the kit log must hold after the run.
    size_t PluginCalls;
    // False deletes the Settings subkey instead of saving, leaving the store's data in place.
    bool SaveSettings = true;
    // When true, only the first Output.size() characters of the normalized output are compared.
    bool OutputIsPrefix = false;  // what follows the state text is the engine's to word
};

TEST_F(ConsoleRunTest, EdgeCasesEndWithTheirOutputAndExitCode)
{
    const auto none = [](ConsoleUserKey&) {};
    const EdgeCase cases[] = {
        {"no arguments: the banner", none, {}, 0, kBanner, 0},
        {"/S then /?: help clears silent", none, {L"/S", L"/?"}, 0, kBanner + Usage(), 0},
        {"/S alone prints nothing", none, {L"/S", L"/ON:group", L"A"}, 0, L"", 1},
        {"group letters in any case", none, {L"/on:GROUP", L"ab"}, 0,
         kBanner + L"T 電源オン SV1(sv1-name) 成功 \r\nT 電源オン SV2(sv2-name) 成功 \r\n", 2},
        {"a host path without regard to case", none, {L"/ON:host", L"/servers/sv2"}, 0,
         kBanner + L"T 電源オン SV2(sv2-name) 成功 \r\n", 1},
        {"a Japanese host path", none, {L"/REBOOT:host", L"/サーバー/第1棟/ホスト1"}, 0,
         kBanner + L"T 再起動 ホスト1(jp-host) 成功 \r\n", 1},
        {"a path that names no host queues nothing", none, {L"/ON:host", L"/Servers/SV9"}, 0, kBanner, 0},
        {"an option without its target", none, {L"/OFF:host"}, 0, kBanner, 0},
        {"a failing plug-in without a text for its code: the code alone, exit code 1", none, {L"/OFF:host", L"/Servers/SV3"}, 1,
         kBanner + L"T 電源オフ SV3(sv3-name) 失敗 (0xA0049999)\r\n", 1},
        {"a failure with a positive code still fails the run",
         [](ConsoleUserKey& key) { key.AddHost(KitHost(L"SV6", L"sv6-name", 0, L"RESULT=2"), L"/Servers"); },
         {L"/SUSPEND:host", L"/Servers/SV6"}, 1, kBanner + L"T スリープ SV6(sv6-name) 失敗 \r\n", 1},
        {"a skipped item",
         [](ConsoleUserKey& key) {
             // SkipPowerOff with a host whose PowerStatus is 0 is expected to give スキップ, exit code
             // 0 and no plug-in call.
             key.Settings.SkipPowerOff = 1;
             CHost host = KitHost(L"SV4", L"sv4-name", 0);
             host.PowerStatus = 0;
             key.AddHost(host, L"/Servers");
         },
         {L"/OFF:host", L"/Servers/SV4"}, 0, kBanner + L"T 電源オフ SV4(sv4-name) スキップ \r\n", 0},
        {"a refused power-on method fails with result 0",
         [](ConsoleUserKey& key) {
             CHost host = KitHost(L"SV5", L"sv5-name", 0);
             // PowerOnMethod 7 is expected to fail the item before the sender is called, so no
             // plug-in call is counted.
             host.PowerOnMethod = 7;
             key.AddHost(host, L"/Servers");
         },
         {L"/ON:host", L"/Servers/SV5"}, 1, kBanner + L"T 電源オン SV5(sv5-name) 失敗 ", 0, true, true},
        {"a host whose MAC address was never set is not sent a packet",
         [](ConsoleUserKey& key) {
             CHost host = KitHost(L"SV7", L"sv7-name", 0);
             // An all-zero MAC address is expected to fail the item with no plug-in call.
             std::fill(std::begin(host.MACAddress), std::end(host.MACAddress), BYTE{0});
             key.AddHost(host, L"/Servers");
         },
         {L"/ON:host", L"/Servers/SV7"}, 1, kBanner + L"T 電源オン SV7(sv7-name) 失敗 ", 0, true, true},
        {"one failure among successes", none, {L"/HIBERNATE:group", L"CA"}, 1,
         kBanner + L"T 休止状態 SV1(sv1-name) 成功 \r\nT 休止状態 SV3(sv3-name) 失敗 (0xA0049999)\r\n", 2},
        {"a missing settings key: its code, nothing printed", none, {L"/ON:group", L"A"}, 0x80070002, L"", 0,
         false},
        {"a store type that does not exist", [](ConsoleUserKey& key) { key.Settings.DatabaseType = 1; },
         {L"/ON:group", L"A"}, static_cast<DWORD>(E_DATABASE_NOT_AVAILABLE), L"", 0},
        {"help after an option: nothing runs", none, {L"/ON:group", L"A", L"/?"}, 0, kBanner + Usage(), 0},
        {"help after an option whose store is not there: the option's failure",
         [](ConsoleUserKey& key) { key.Settings.DatabaseType = 1; }, {L"/ON:group", L"A", L"/?"},
         static_cast<DWORD>(E_DATABASE_NOT_AVAILABLE), L"", 0},
        {"a switch after the options holds for every line", none, {L"/ON:group", L"A", L"/S"}, 0, L"", 1},
        {"two options: the first one's hosts, then the second one's", none,
         {L"/ON:group", L"A", L"/REBOOT:host", L"/servers/sv2"}, 0,
         kBanner + L"T 再起動 SV2(sv2-name) 成功 \r\nT 電源オン SV1(sv1-name) 成功 \r\n", 2},
        {"a host of a later option that cannot be read: its failure, and no host of any option acted on",
         [](ConsoleUserKey& key) {
             // SV8 is in group B, the later option's group; the case expects code 0x80070002, no
             // output and no call, though group A's SV1 comes first.
             const CHost host = key.AddHost(KitHost(L"SV8", L"sv8-name", 0x2), L"/Servers");
             // The value path is built from the HostId that AddHost returned.
             DeleteRawValue(L"SOFTWARE\\Tanwick\\Gavelin 2015\\Settings\\Hosts\\" + GuidToString(host.HostId),
                            L"SyncBroadcastAddress");
         },
         {L"/ON:group", L"A", L"/REBOOT:group", L"B"}, 0x80070002, L"", 0},
        {"a failing option stops the run before anything ran",
         [](ConsoleUserKey& key) { key.Settings.DatabaseType = 1; }, {L"/X", L"/LOGOFF:host", L"/Servers/SV1"},
         static_cast<DWORD>(E_DATABASE_NOT_AVAILABLE), L"", 0},
    };
    // Each case starts fresh: log file deleted and a new key, whose constructor wipes the registry
    // key.
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DeleteFileW(m_log.Path().c_str());
        ConsoleUserKey key;
        PrepareStandardUser(key);
        c.Prepare(key);
        if (c.SaveSettings) {
            ASSERT_EQ(S_OK, key.SaveSettings());
        } else {
            // Deleted after the store was written, so hosts exist but settings are missing; the
            // case expects exit code 0x80070002 and nothing printed.
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Tanwick\\Gavelin 2015\\Settings"));
        }
        const ConsoleRun run = m_tree.Run(c.Arguments);
        ASSERT_TRUE(run.Finished);
        // Streamed in hex so HRESULT codes read as written in the table.
        EXPECT_EQ(c.ExitCode, run.ExitCode) << std::hex << run.ExitCode;
        const std::wstring output = Normalize(FromCodePage(run.Output, 932));
        EXPECT_EQ(c.Output, c.OutputIsPrefix ? output.substr(0, c.Output.size()) : output);
        EXPECT_EQ(c.PluginCalls, m_log.Events(L"call").size());
    }
}

TEST_F(ConsoleRunTest, RedirectedOutputIsInTheConsoleCodePageAndUnicodeReachesTheFileToo)
{
    ConsoleUserKey key;
    PrepareStandardUser(key);
    ASSERT_EQ(S_OK, key.SaveSettings());
    const std::wstring expected = kBanner + L"T 再起動 ホスト1(jp-host) 成功 \r\n";

    // With File the console writes code-page 932 bytes, which are decoded before comparing.
    const ConsoleRun ansi = m_tree.Run({L"/REBOOT:host", L"/サーバー/第1棟/ホスト1"}, ConsoleOutputTo::File);
    EXPECT_EQ(0u, ansi.ExitCode);
    EXPECT_EQ(expected, Normalize(FromCodePage(ansi.Output, 932)));
    EXPECT_NE(std::string::npos, ansi.Output.find("\x83\x7A\x83\x58\x83\x67\x31(jp-host)")) << "ホスト1 in code page 932";

    // /U writes UTF-16; an even byte count is checked before the bytes are viewed as wchar_t,
    // which is 2 bytes on Windows.
    const ConsoleRun unicode = m_tree.Run({L"/U", L"/REBOOT:host", L"/サーバー/第1棟/ホスト1"}, ConsoleOutputTo::File);
    EXPECT_EQ(0u, unicode.ExitCode);
    ASSERT_EQ(0u, unicode.Output.size() % 2);
    const std::wstring text(reinterpret_cast<const wchar_t*>(unicode.Output.data()), unicode.Output.size() / 2);
    EXPECT_EQ(expected, Normalize(text));
}

TEST_F(ConsoleRunTest, FinishedItemsAreLoggedWithTheConsoleAsTheirProgram)
{
    ConsoleUserKey key;
    PrepareStandardUser(key);
    // The action log is turned on and written below the scratch folder, so this test can read it.
    key.Settings.EnableActionLog = 1;
    key.Settings.SetLogOutputFolder(m_scratch.Path(L"logs").c_str());
    ASSERT_EQ(S_OK, key.SaveSettings());
    // /S silences output; groups A and C take SV1, which succeeds, and SV3, which fails, so the
    // exit code is 1.
    const ConsoleRun run = m_tree.Run({L"/S", L"/LOGOFF:group", L"AC"});
    EXPECT_EQ(1u, run.ExitCode);
    EXPECT_EQ("", run.Output);

    const std::string log = ReadFileBytes(m_scratch.Path(L"logs\\ActionLog.log"));
    // One line per finished item: two items give two line ends.
    EXPECT_EQ(2, std::count(log.begin(), log.end(), '\n'));
    EXPECT_NE(std::string::npos, log.find("\"GavelinConsole.exe\""));
    // SV3's line has to carry its display name and host name in quotes.
    EXPECT_NE(std::string::npos, log.find("5,\"SV3\",\"sv3-name\","));
}

} // namespace
