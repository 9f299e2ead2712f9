// The settings: defaults, the read rules of every stored value, the console's variant, save and load, and copies
// taken while another thread assigns.
#include "ConfigTestSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace configtest;

namespace {

// Every setting away from its default, each number distinct.
CAppConfig Changed()
{
    // Starts from defaults, so every assignment below really changes a setting from its default.
    CAppConfig c;
    c.DatabaseType = 1;
    c.SetConnectionString(L"Provider=x;");
    c.StayTasktray = 1;
    c.IgnoreError = 1;
    c.SkipPowerOff = 1;
    c.SaveWindowPosition = 1;
    // 300000 is above 60, so when loaded it is read as milliseconds, not minutes, and survives a
    // save and load unchanged.
    c.AutoRefresh = 300000;
    c.AutorunDelay = 30;
    c.WindowWidth = 1024;
    c.WindowHeight = 768;
    c.WindowPosX = -1200;
    c.WindowPosY = -5;
    c.ShowToolbar = 0;
    c.ShowStatusBar = 0;
    c.ShowFolderBar = 0;
    c.FolderBarWidth = 250;
    c.HostListViewStyle = 3;
    c.SetHostListViewHeaderItems(L"0,1,2,5");
    c.HostListViewSortItemIndex = -1;
    c.HostListViewSortOrderAscent = 0;
    c.ShowNews = 1;
    c.SetNewsUrl(L"http://127.0.0.1/news.rss");
    c.StartupBootGroups = 0x11;
    c.LogoffLinkedActionBySuspend = 1;
    c.LogonLinkedActionByWakeup = 1;
    c.SkipLogoffLinkedActionByLogoff = 1;
    c.LogonLinkedActionGroupPowerOn = 0x1;
    c.LogoffLinkedActionGroupPowerOff = 0x2;
    c.LogoffLinkedActionGroupSuspend = 0x4;
    c.LogoffLinkedActionGroupHibernate = 0x2000000;
    c.PingTimeout = 2500;
    c.ActionThreads = 7;
    c.SetLogOutputFolder(L"%TEMP%\\ログ");
    c.ActionLogMaxViewItems = 500;
    c.ActionLogFileSizeLimitMB = 3;
    c.EnableActionLog = 0;
    c.HostListViewGroupingGroupSortItem = 4;
    c.HostListViewGroupingSortOrderAscent = 0;
    c.SetHostListViewGroupingCustomSortKey(L"OSName");
    c.SetCreateProcessMRU({L"notepad.exe", L"cmd /c dir", L"計算機"});
    // The default sender entry is removed first, so exactly three entries are stored.
    c.MagicPacketSenders.clear();
    c.MagicPacketSenders.push_back(Sender(L"relay", 0xC0A801FF));
    c.MagicPacketSenders.push_back(Sender(L"web", 0x0A0000FF));
    c.MagicPacketSenders.push_back(Sender(L"default", 0));
    return c;
}

// The table names the settings that differ; the comparison of the whole values catches anything outside it. Sender
// entries come back in the registry's order and are compared apart.
void ExpectSameSettings(const CAppConfig& a, const CAppConfig& b)
{
    // The difference list names each setting that differs, so an empty list means the table found
    // none.
    EXPECT_EQ(DescribeAppConfigDifferences(a, b), std::vector<std::wstring>());
    EXPECT_EQ(Describe(a.MagicPacketSenders), Describe(b.MagicPacketSenders));
    // Both sides are copied into AppConfigValues and their sender lists emptied, so operator==
    // compares everything else without depending on sender order.
    AppConfigValues left = a;
    AppConfigValues right = b;
    left.MagicPacketSenders.clear();
    right.MagicPacketSenders.clear();
    EXPECT_TRUE(left == right);
}

class AppConfigTest : public testing::Test {
protected:
    ScratchRegistry m_scratch;
};

TEST_F(AppConfigTest, Defaults)
{
    // Every field is widened to long long, so signed and unsigned fields share one table and -1
    // compares as -1.
    const CAppConfig c;
    struct Case {
        const char* name;
        long long value;
        long long expected;
    } numbers[] = {
        {"DatabaseType", c.DatabaseType, 0},       {"StayTasktray", c.StayTasktray, 0},
        {"IgnoreError", c.IgnoreError, 0},         {"SkipPowerOff", c.SkipPowerOff, 0},
        {"SaveWindowPosition", c.SaveWindowPosition, 0}, {"AutoRefresh", c.AutoRefresh, 0},
        {"AutorunDelay", c.AutorunDelay, 0},       {"WindowWidth", c.WindowWidth, 0},
        {"WindowHeight", c.WindowHeight, 0},       {"WindowPosX", c.WindowPosX, 0},
        {"WindowPosY", c.WindowPosY, 0},           {"ShowToolbar", c.ShowToolbar, 1},
        {"ShowStatusBar", c.ShowStatusBar, 1},     {"ShowFolderBar", c.ShowFolderBar, 1},
        {"FolderBarWidth", c.FolderBarWidth, 200}, {"HostListViewStyle", c.HostListViewStyle, 0},
        {"HostListViewSortItemIndex", c.HostListViewSortItemIndex, -1},
        {"HostListViewSortOrderAscent", c.HostListViewSortOrderAscent, 1},
        {"ShowNews", c.ShowNews, 0},               {"StartupBootGroups", c.StartupBootGroups, 0},
        {"LogoffLinkedActionBySuspend", c.LogoffLinkedActionBySuspend, 0},
        {"LogonLinkedActionByWakeup", c.LogonLinkedActionByWakeup, 0},
        {"SkipLogoffLinkedActionByLogoff", c.SkipLogoffLinkedActionByLogoff, 0},
        {"LogonLinkedActionGroupPowerOn", c.LogonLinkedActionGroupPowerOn, 0},
        {"LogoffLinkedActionGroupPowerOff", c.LogoffLinkedActionGroupPowerOff, 0},
        {"LogoffLinkedActionGroupSuspend", c.LogoffLinkedActionGroupSuspend, 0},
        {"LogoffLinkedActionGroupHibernate", c.LogoffLinkedActionGroupHibernate, 0},
        {"PingTimeout", c.PingTimeout, 1000},      {"ActionThreads", c.ActionThreads, 15},
        {"ActionLogMaxViewItems", c.ActionLogMaxViewItems, 1000},
        {"ActionLogFileSizeLimitMB", c.ActionLogFileSizeLimitMB, 10},
        {"EnableActionLog", c.EnableActionLog, 1},
        {"HostListViewGroupingGroupSortItem", c.HostListViewGroupingGroupSortItem, 0},
        {"HostListViewGroupingSortOrderAscent", c.HostListViewGroupingSortOrderAscent, 1},
    };
    for (const auto& n : numbers) EXPECT_EQ(n.value, n.expected) << n.name;
    EXPECT_EQ(c.GetConnectionString(), L"");
    EXPECT_EQ(c.GetHostListViewHeaderItems(), L"");
    EXPECT_EQ(c.GetHostListViewGroupingCustomSortKey(), L"");
    // The default log folder keeps its environment reference unexpanded.
    EXPECT_EQ(c.GetLogOutputFolder(), L"%LOCALAPPDATA%\\Tanwick\\Gavelin 2015\\LogFiles");
    EXPECT_FALSE(c.GetNewsUrl().empty());
    EXPECT_TRUE(c.CreateProcessMRU.empty());
    ASSERT_EQ(c.MagicPacketSenders.size(), 1u);
    EXPECT_EQ(GuidToString(c.MagicPacketSenders[0].GetSenderId()), L"{F42E9D52-2ABB-4940-9958-68B955423380}");
    EXPECT_EQ(c.MagicPacketSenders[0].BroadcastAddress, 0u);
    EXPECT_EQ(c.MagicPacketSenders[0].GetDisplayName(), L"");
    EXPECT_EQ(c.MagicPacketSenders[0].GetSenderOption(), L"");

    // The console variant starts with 2 action threads instead of 15.
    EXPECT_EQ(CAppConfig(AppConfigVariant::Console).ActionThreads, 2u);

    CAppConfig texts;
    // A null text is stored as empty text.
    texts.SetNewsUrl(nullptr);
    texts.SetConnectionString(nullptr);
    EXPECT_EQ(texts.GetNewsUrl(), L"");
    EXPECT_EQ(texts.GetConnectionString(), L"");
}

TEST_F(AppConfigTest, LoadingFromAMissingOrEmptyKey)
{
    CAppConfig c = Changed();
    const CAppConfig before = c;
    // A key that does not exist returns kNotFound and leaves every setting as it was.
    EXPECT_EQ(c.LoadFromRegistry(L"SOFTWARE\\Tanwick\\Nothing"), kNotFound);
    ExpectSameSettings(c, before);

    // No values at all: only AutoRefresh changes (to no refresh); the sender entries stay without their key.
    SetRaw(kSettings, L"Unrelated", REG_SZ, L"", 2);
    ASSERT_EQ(c.LoadFromRegistry(kProductKey2015), S_OK);
    EXPECT_EQ(c.AutoRefresh, 0u);
    c.AutoRefresh = before.AutoRefresh;
    ExpectSameSettings(c, before);
}

TEST_F(AppConfigTest, ReadRules)
{
    const BYTE four[4] = {0x10, 0x00, 0x00, 0x00};
    const BYTE two[2] = {0x10, 0x00};
    const BYTE eight[8] = {0x10, 0, 0, 0, 0x20, 0, 0, 0};
    const DWORD minusTen = static_cast<DWORD>(-10);
    // Copies the four bytes of v in memory order, the layout RegSetValueExW expects for REG_DWORD.
    auto dword = [](DWORD v) { return std::vector<BYTE>(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4); };
    auto bytes = [](const void* p, size_t n) {
        return std::vector<BYTE>(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    };
    auto text = [](const wchar_t* t) {
        return std::vector<BYTE>(reinterpret_cast<const BYTE*>(t),
                                 reinterpret_cast<const BYTE*>(t) + (wcslen(t) + 1) * sizeof(wchar_t));
    };
    using Get = std::function<long long(const CAppConfig&)>;
    const Get autoRefresh = [](const CAppConfig& c) { return c.AutoRefresh; };
    const Get threads = [](const CAppConfig& c) { return c.ActionThreads; };
    const Get database = [](const CAppConfig& c) { return c.DatabaseType; };
    const Get toolbar = [](const CAppConfig& c) { return c.ShowToolbar; };
    const Get width = [](const CAppConfig& c) { return c.WindowWidth; };
    const Get posX = [](const CAppConfig& c) { return c.WindowPosX; };
    const Get sortIndex = [](const CAppConfig& c) { return c.HostListViewSortItemIndex; };
    const Get ping = [](const CAppConfig& c) { return c.PingTimeout; };
    struct Case {
        const char* what;
        const wchar_t* value;
        DWORD type;
        std::vector<BYTE> data;
        Get field;
        long long expected;
    } cases[] = {
        {"AutoRefresh 60 is minutes", L"AutoRefresh", REG_DWORD, dword(60), autoRefresh, 3600000},
        {"AutoRefresh 1 is minutes", L"AutoRefresh", REG_DWORD, dword(1), autoRefresh, 60000},
        {"AutoRefresh 61 is milliseconds", L"AutoRefresh", REG_DWORD, dword(61), autoRefresh, 61},
        {"AutoRefresh 3600000 is milliseconds", L"AutoRefresh", REG_DWORD, dword(3600000), autoRefresh, 3600000},
        {"AutoRefresh of 2 bytes is no refresh", L"AutoRefresh", REG_BINARY, bytes(two, 2), autoRefresh, 0},
        {"ActionThreads 0", L"ActionThreads", REG_DWORD, dword(0), threads, 15},
        {"ActionThreads 1", L"ActionThreads", REG_DWORD, dword(1), threads, 1},
        {"ActionThreads 14", L"ActionThreads", REG_DWORD, dword(14), threads, 14},
        {"ActionThreads 15", L"ActionThreads", REG_DWORD, dword(15), threads, 15},
        {"ActionThreads 100", L"ActionThreads", REG_DWORD, dword(100), threads, 15},
        {"DatabaseType 1", L"DatabaseType", REG_DWORD, dword(1), database, 1},
        {"DatabaseType 2", L"DatabaseType", REG_DWORD, dword(2), database, 0},
        {"ShowToolbar as text", L"ShowToolbar", REG_SZ, text(L"0"), toolbar, 1},
        {"ShowToolbar as 4-byte binary", L"ShowToolbar", REG_BINARY, dword(0), toolbar, 1},
        {"ShowToolbar 0", L"ShowToolbar", REG_DWORD, dword(0), toolbar, 0},
        {"WindowWidth as 4-byte binary", L"WindowWidth", REG_BINARY, bytes(four, 4), width, 16},
        {"WindowWidth as 4-byte text", L"WindowWidth", REG_SZ, text(L"a"), width, 0x61},
        {"WindowWidth of 2 bytes", L"WindowWidth", REG_BINARY, bytes(two, 2), width, 0},
        {"WindowWidth of 8 bytes", L"WindowWidth", REG_BINARY, bytes(eight, 8), width, 0},
        {"PingTimeout of 2 bytes keeps the default", L"PingTimeout", REG_BINARY, bytes(two, 2), ping, 1000},
        {"PingTimeout of 8 bytes keeps the default", L"PingTimeout", REG_BINARY, bytes(eight, 8), ping, 1000},
        {"WindowPosX negative", L"WindowPosX", REG_DWORD, dword(minusTen), posX, -10},
        {"HostListViewSortItemIndex 0xFFFFFFFF", L"HostListViewSortItemIndex", REG_DWORD, dword(0xFFFFFFFF),
         sortIndex, -1},
        {"HostListViewSortItemIndex 3", L"HostListViewSortItemIndex", REG_DWORD, dword(3), sortIndex, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The key is deleted each time, so only this case's value is present and all other fields
        // fall back to their defaults.
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettings.c_str());
        SetRaw(kSettings, c.value, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        // A fresh config per case keeps one case's result from carrying into the next.
        CAppConfig config;
        ASSERT_EQ(config.LoadFromRegistry(kProductKey2015), S_OK);
        EXPECT_EQ(c.field(config), c.expected);
    }
}

TEST_F(AppConfigTest, TextAndHistoryRules)
{
    const wchar_t expand[] = L"%TEMP%\\x";
    // sizeof includes the terminator, so the stored text is complete.
    SetRaw(kSettings, L"NewsUrl", REG_EXPAND_SZ, expand, sizeof(expand));
    const DWORD one = 1;
    // A DWORD where text is expected is skipped, so the previous "kept" survives the load.
    SetRaw(kSettings, L"ConnectionString", REG_DWORD, &one, 4);
    const wchar_t multi[] = L"a\0b\0";
    // The literal holds a, NUL, b, NUL and the implied NUL: 5 characters, 10 bytes, ending in a
    // double NUL.
    SetRaw(kSettings, L"CreateProcessMRU", REG_MULTI_SZ, multi, sizeof(multi));
    CAppConfig c;
    c.SetConnectionString(L"kept");
    ASSERT_EQ(c.LoadFromRegistry(kProductKey2015), S_OK);
    EXPECT_EQ(c.GetNewsUrl(), L"%TEMP%\\x") << "taken unexpanded";
    EXPECT_EQ(c.GetConnectionString(), L"kept");
    std::vector<std::wstring> history;
    c.GetCreateProcessMRU(history);
    EXPECT_EQ(history, (std::vector<std::wstring>{L"a", L"b"}));

    // Four bytes are "x" and its terminator; the same object is loaded again, so the list read
    // before should remain.
    SetRaw(kSettings, L"CreateProcessMRU", REG_SZ, L"x", 4);
    ASSERT_EQ(c.LoadFromRegistry(kProductKey2015), S_OK);
    EXPECT_EQ(c.CreateProcessMRU, (std::vector<std::wstring>{L"a", L"b"})) << "a history of the wrong type is passed over";
}

TEST_F(AppConfigTest, ConsoleVariant)
{
    const DWORD threadValues[] = {0, 1, 2, 14, 100};
    // The console variant keeps only 1 and 2; both 0 and any value above 2 become 2.
    const DWORD expected[] = {2, 1, 2, 2, 2};
    for (size_t i = 0; i < 5; ++i) {
        SetRaw(kSettings, L"ActionThreads", REG_DWORD, &threadValues[i], 4);
        CAppConfig console(AppConfigVariant::Console);
        ASSERT_EQ(console.LoadFromRegistry(L"SOFTWARE\\Tanwick\\Gavelin 2010"), S_OK) << "always the 2015 key";
        EXPECT_EQ(console.ActionThreads, expected[i]) << threadValues[i];
    }
    CAppConfig console(AppConfigVariant::Console);
    // The console variant never writes, so a save is refused with E_NOTIMPL.
    EXPECT_EQ(console.SaveToRegistry(), E_NOTIMPL);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Tanwick");
    // With the whole tree gone, a load with the default key finds nothing.
    EXPECT_EQ(console.LoadFromRegistry(), kNotFound);
}

TEST_F(AppConfigTest, SaveThenLoadGivesBackEverySettingAndSenderEntry)
{
    const CAppConfig saved = Changed();
    // Changed() touches every setting and adds three senders, so this round trip covers all of
    // them.
    ASSERT_EQ(saved.SaveToRegistry(), S_OK);
    CAppConfig loaded;
    ASSERT_EQ(loaded.LoadFromRegistry(kProductKey2015), S_OK);
    ExpectSameSettings(saved, loaded);

    CRegKeyEx key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kSettings.c_str()), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(key.QueryValue(L"LogOutputFolder", type, data), ERROR_SUCCESS);
    // The log folder is saved as expandable text, matching its unexpanded %TEMP% reference.
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    ASSERT_EQ(key.QueryValue(L"CreateProcessMRU", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    ASSERT_EQ(key.QueryValue(L"HostListViewSortItemIndex", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // -1 is stored as a DWORD with all four bytes 0xFF.
    EXPECT_EQ(data, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(key.QueryValue(L"NewsUrl", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Each sender entry has its own subkey: three entries, three subkeys.
    EXPECT_EQ(SubKeys(kSenders).size(), 3u);

    // Settings loaded from the 2010 key are saved under the 2015 key.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Tanwick");
    // Only PingTimeout is written, taking its four bytes, 2500, straight from the saved object.
    SetRaw(L"SOFTWARE\\Tanwick\\Gavelin 2010\\Settings", L"PingTimeout", REG_DWORD, &saved.PingTimeout, 4);
    CAppConfig moved;
    // The 2010 key is read here; the save that follows writes under the 2015 key, which the next
    // load reads.
    ASSERT_EQ(moved.LoadFromRegistry(kProductKey2010), S_OK);
    ASSERT_EQ(moved.SaveToRegistry(), S_OK);
    CAppConfig again;
    ASSERT_EQ(again.LoadFromRegistry(kProductKey2015), S_OK);
    EXPECT_EQ(again.PingTimeout, 2500u);
    EXPECT_EQ(again.MagicPacketSenders.size(), 1u) << "the 2010 key had no sender entries: the default one";
}

TEST_F(AppConfigTest, AFailingSaveStopsAndReports)
{
    const CAppConfig saved = Changed();
    RegistryFaultInjector::FailNthCall(5, ERROR_ACCESS_DENIED, RegistryFaultInjector::Write);
    // The sender entries take 12 writes; the fifth is the second entry's.
    EXPECT_EQ(saved.SaveToRegistry(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    // Fourteen is the second write after the twelve sender writes, so a failure in the settings
    // part is reported in the same way.
    RegistryFaultInjector::FailNthCall(14, ERROR_ACCESS_DENIED, RegistryFaultInjector::Write);
    EXPECT_EQ(saved.SaveToRegistry(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    RegistryFaultInjector::Clear();
}

TEST_F(AppConfigTest, AssignmentCopiesEverySettingAndBothListsButKeepsTheVariant)
{
    const CAppConfig source = Changed();
    CAppConfig target;
    // The five entries are more than source has, so a copy that appended or kept a tail would
    // show.
    target.SetCreateProcessMRU({L"1", L"2", L"3", L"4", L"5"});
    target = source;
    ExpectSameSettings(target, source);
    EXPECT_EQ(target.CreateProcessMRU, source.CreateProcessMRU);
    ASSERT_EQ(target.MagicPacketSenders.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(target.MagicPacketSenders[i].DisplayName, source.MagicPacketSenders[i].DisplayName) << "in order";
    }

    CAppConfig console(AppConfigVariant::Console);
    console = source;
    // Assignment copies settings but not the variant, so a console object stays unable to save.
    EXPECT_EQ(console.Variant(), AppConfigVariant::Console);
    EXPECT_EQ(console.SaveToRegistry(), E_NOTIMPL);

    const CAppConfig snapshot(source);
    ExpectSameSettings(snapshot, source);
    // Self-assignment must leave the object equal to the source it already matched.
    target = target;  // self-assignment keeps everything
    ExpectSameSettings(target, source);
}

// Every number and text of one of two consistent settings objects, so that a torn copy shows.
CAppConfig Uniform(DWORD n)
{
    CAppConfig c;
    c.PingTimeout = n;
    c.ActionThreads = n;
    c.FolderBarWidth = n;
    c.AutoRefresh = n;
    // The length and the letter both depend on n: 1 gives 201 'b's, and 2 gives 202 'c's.
    const std::wstring text(200 + n, static_cast<wchar_t>(L'a' + n));
    c.SetNewsUrl(text.c_str());
    c.SetLogOutputFolder(text.c_str());
    c.SetCreateProcessMRU(std::vector<std::wstring>(n, text));
    // Every sender gets the same text and address, so their count is enough to tell the two
    // objects apart.
    c.MagicPacketSenders.assign(n, Sender(text.c_str(), n));
    return c;
}

bool IsUniform(const CAppConfig& c)
{
    // n is taken from PingTimeout, and every other field must match it; a copy that mixes the two
    // objects fails.
    const DWORD n = c.PingTimeout;
    const std::wstring text(200 + n, static_cast<wchar_t>(L'a' + n));
    return c.ActionThreads == n && c.FolderBarWidth == n && c.AutoRefresh == n && c.GetNewsUrl() == text &&
           c.GetLogOutputFolder() == text && c.CreateProcessMRU.size() == n && c.MagicPacketSenders.size() == n &&
           std::all_of(c.CreateProcessMRU.begin(), c.CreateProcessMRU.end(), [&](auto& t) { return t == text; });
}

TEST_F(AppConfigTest, SnapshotsTakenWhileTheGuiAssignsAreNeverTorn)
{
    const CAppConfig one = Uniform(1);
    const CAppConfig two = Uniform(2);
    CAppConfig shared = one;
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::thread gui([&] {
        // Only while snapshots are being taken: on a busy machine this thread could otherwise do all its work before
        // the first snapshot, and the test would compare nothing.
        while (taken.load() == 0) std::this_thread::yield();
        // Assignments alternate between the two uniform objects, so any copy taken midway would
        // mix them.
        for (int i = 0; i < 3000 && !stop; ++i) shared = (i % 2) ? one : two;
        stop = true;
    });
    int torn = 0;
    // The main thread takes at least one snapshot before the other thread can set stop, so the
    // other thread's wait always ends.
    while (!stop && taken < 3000) {
        // Copy construction runs while the other thread assigns to shared, and each copy must come
        // out wholly one object or wholly the other.
        const CAppConfig snapshot(shared);
        if (!IsUniform(snapshot)) ++torn;
        ++taken;
    }
    // Stops the other thread early if the 3000 snapshots finished first.
    stop = true;
    gui.join();
    EXPECT_EQ(torn, 0) << "of " << taken.load() << " snapshots";
    EXPECT_GT(taken, 0);
}

} // namespace
