/*
 * Tests the XML settings file of CAppConfig through CAppConfigXmlSerializer. It covers loading a
 * version 3.01 fixture, saving and loading back, the order of saved elements, the
 * minutes-or-milliseconds reading of AutoRefresh, case-sensitive element names, version limits,
 * refusal of files without settings, and failed saves. Each test gets COM and a fresh scratch
 * folder from the fixture, and Write puts a hand-made file there. The last test walks the field
 * table from AppConfigFields, changing each setting alone and checking that it comes back both
 * through a scratch registry and through the file.
 */
#include "DataExpectations.h"
#include "XmlTestFiles.h"
#include "base/ScopedComInit.h"
#include "base/Text.h"
#include "config/AppConfigFields.h"
#include "xml/AppConfigXmlSerializer.h"

#include "support/ScratchRegistry.h"

#include <gtest/gtest.h>

namespace {

class SettingsFile : public testing::Test {
protected:
    // A new serializer is made for every call, so no serializer state carries from one load or
    // save to the next.
    HRESULT Load(const std::wstring& path, CAppConfig& config)
    {
        CAppConfigXmlSerializer serializer;
        return serializer.LoadFromFile(path.c_str(), config);
    }
    HRESULT Save(const std::wstring& path, const CAppConfig& config)
    {
        CAppConfigXmlSerializer serializer;
        return serializer.SaveToFile(path.c_str(), config);
    }
    // A settings file of that version with the given children of "Settings" after "ExportKey".
    std::wstring Write(const char* version, const char* children)
    {
        // Every call writes the same file name, so each case in a loop overwrites the file of the
        // case before it.
        std::wstring path = m_folder.Path(L"made.gvconfig");
        // For example, Write("3.01", "<X/>") gives a Gavelin root with version 3.01 whose Settings
        // element holds ExportKey and then X.
        EXPECT_TRUE(WriteBytes(path, FormatA("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Gavelin version=\"%s\">"
                                             "<Settings><ExportKey/>%s</Settings></Gavelin>\n",
                                             version, children)));
        return path;
    }

    ScopedComInit m_com;
    ScratchFolder m_folder;
};

CMagicPacketSenderSetting Sender(DWORD broadcast, const wchar_t* name, const GUID& id, const wchar_t* option)
{
    CMagicPacketSenderSetting entry;
    entry.BroadcastAddress = broadcast;
    entry.DisplayName = name;
    entry.SenderId = id;
    entry.SenderOption = option;
    return entry;
}

void ExpectSameSenders(const std::vector<CMagicPacketSenderSetting>& e, const std::vector<CMagicPacketSenderSetting>& a)
{
    // Entries are compared by index, so order matters. GUIDs go through GuidToString so that a
    // failure prints readable ids. A size mismatch returns from this helper only, skipping the
    // comparisons of the entries.
    ASSERT_EQ(e.size(), a.size());
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].BroadcastAddress, a[i].BroadcastAddress);
        EXPECT_EQ(e[i].DisplayName, a[i].DisplayName);
        EXPECT_EQ(GuidToString(e[i].SenderId), GuidToString(a[i].SenderId));
        EXPECT_EQ(e[i].SenderOption, a[i].SenderOption);
    }
}

// Every setting the file carries, and the ones it does not carry: the table names the ones that differ, the
// comparison of the whole values catches anything outside the table.
void ExpectSameSettings(const CAppConfig& e, const CAppConfig& a)
{
    // An empty list means every field of the table matches; when fields differ, the failure
    // message names them.
    EXPECT_EQ(DescribeAppConfigDifferences(e, a), std::vector<std::wstring>());
    ExpectSameSenders(e.MagicPacketSenders, a.MagicPacketSenders);
    EXPECT_TRUE(static_cast<const AppConfigValues&>(e) == a);
}

// What settings-v301.gvconfig holds, on top of a loading object whose history and start-up groups stay.
CAppConfig Version301Settings(const CAppConfig& loading)
{
    CAppConfig e(loading);
    e.AutoRefresh = 30 * 60000;  // up to 60 is minutes
    e.AutorunDelay = 15;
    e.ActionThreads = 40;        // as read, without the registry's mapping
    e.ConnectionString = L"Server=db01;Database=gavelin & more";
    e.DatabaseType = 2;          // as read; the registry's next load makes it 0
    e.IgnoreError = 1;
    e.LogoffLinkedActionBySuspend = 1;
    e.LogoffLinkedActionGroupHibernate = 8;
    e.SkipLogoffLinkedActionByLogoff = 1;
    e.LogoffLinkedActionGroupPowerOff = 3;
    e.LogoffLinkedActionGroupSuspend = 4;
    e.LogonLinkedActionByWakeup = 1;
    e.LogonLinkedActionGroupPowerOn = 0x2000001;
    e.NewsUrl = L"https://news.example/feed.rss?a=1&b=2";
    e.PingTimeout = 2500;
    e.SaveWindowPosition = 1;
    e.ShowFolderBar = 0;
    e.ShowNews = 1;
    e.ShowStatusBar = 0;
    e.ShowToolbar = 0;
    e.SkipPowerOff = 1;
    e.StayTasktray = 1;
    e.WindowHeight = 768;
    e.WindowPosX = -8;
    e.WindowPosY = -100;
    e.WindowWidth = 1024;
    e.FolderBarWidth = 250;
    e.HostListViewStyle = 1;
    e.HostListViewHeaderItems = L"0,1,2,5";
    e.LogOutputFolder = L"%USERPROFILE%\\Logs\\Gavelin";
    e.ActionLogMaxViewItems = 500;
    e.ActionLogFileSizeLimitMB = 20;
    e.EnableActionLog = 0;
    e.HostListViewGroupingGroupSortItem = 2;
    e.HostListViewGroupingCustomSortKey = L"tanwick.gavelin.v3.OsName";
    e.HostListViewGroupingSortOrderAscent = 0;
    e.HostListViewSortItemIndex = 3;
    e.HostListViewSortOrderAscent = 0;
    // The senders are expected in the file's order. The third one shows how an entry with an
    // unreadable address and id loads: broadcast 0xFFFFFFFF and GUID_NULL.
    e.MagicPacketSenders.assign(
        {Sender(0xC0A80AFF, L"本社 (HTTP)", Id(L"{0A1B2C3D-0000-4000-8000-000000000001}"),
                L"Url=http%3a%2f%2fgw%2fwol&Port=80"),
         Sender(0, L"既定", kDefaultMagicPacketSenderId, L""),
         Sender(0xFFFFFFFF, L"", GUID_NULL, L"")});  // "bogus" and "not-a-guid"
    return e;
}

TEST_F(SettingsFile, Version301FileLoadsEverySetting)
{
    CAppConfig config;
    config.StartupBootGroups = 5;
    config.CreateProcessMRU = {L"notepad.exe", L"cmd.exe /k"};
    // expected is built before the load from the same preset object, so the start-up groups and
    // MRU set here must come through the load unchanged.
    const CAppConfig expected = Version301Settings(config);
    ASSERT_EQ(Load(XmlFixture(L"settings-v301.gvconfig"), config), S_OK);
    ExpectSameSettings(expected, config);
}

TEST_F(SettingsFile, SavedFileLoadsBackEqual)
{
    CAppConfig source = Version301Settings(CAppConfig());
    source.AutoRefresh = 600000;  // above 60: milliseconds both ways
    source.DatabaseType = 1;
    source.HostListViewSortItemIndex = -1;
    source.MagicPacketSenders.pop_back();
    std::wstring path = m_folder.Path(L"settings.gvconfig");
    ASSERT_EQ(Save(path, source), S_OK);

    CAppConfig loaded;
    // These presets are not in the file, so they must survive the load, and the expectation
    // carries the same values.
    loaded.StartupBootGroups = 9;
    loaded.CreateProcessMRU = {L"kept.exe"};
    CAppConfig expected(source);
    expected.StartupBootGroups = 9;
    expected.CreateProcessMRU = {L"kept.exe"};
    ASSERT_EQ(Load(path, loaded), S_OK);
    ExpectSameSettings(expected, loaded);

    std::string text = ReadBytes(path);
    // Signed values are written as their 32-bit unsigned pattern: -1 becomes 4294967295, and -8
    // becomes 4294967288 (2^32 - 8).
    EXPECT_NE(text.find("<HostListViewSortItemIndex>4294967295</HostListViewSortItemIndex>"), std::string::npos);
    EXPECT_NE(text.find("<WindowPosX>4294967288</WindowPosX>"), std::string::npos);
    EXPECT_NE(text.find("<Gavelin version=\"3.01\">"), std::string::npos);
}

// Under "Settings": "ExportKey", "MagicPacketSenders", then "Configurations" with its 38 children in their order.
TEST_F(SettingsFile, SavedFileHoldsTheElementsInOrder)
{
    std::wstring path = m_folder.Path(L"order.gvconfig");
    ASSERT_EQ(Save(path, CAppConfig()), S_OK);
    std::string text = ReadBytes(path);
    const char* order[] = {
        "<ExportKey/>", "<MagicPacketSenders>", "<MagicPacketSender>", "<BroadcastAddress>0.0.0.0<",
        "<DisplayName/>", "<SenderId>{F42E9D52-2ABB-4940-9958-68B955423380}<", "<SenderOption/>",
        "</MagicPacketSenders>", "<Configurations>", "<AutoRefresh>0<", "<AutoRunDelay>", "<ActionThreads>15<",
        "<ConnectionString/>", "<DataBaseType>0<", "<IgnoreError>", "<LogoffLinkedActionBySuspend>",
        "<LogoffLinkedActionGroupHibernate>", "<SkipLogoffLinkedActionByLogoff>", "<LogoffLinkedActionGroupPowerOff>",
        "<LogoffLinkedActionGroupSuspend>", "<LogonLinkedActionByWakeup>", "<LogonLinkedActionGroupPowerOn>",
        "<NewsUrl>", "<PingTimeout>1000<", "<SaveWindowPosition>", "<ShowFolderBar>1<", "<ShowNews>0<",
        "<ShowStatusBar>1<", "<ShowToolBar>1<", "<SkipPowerOff>", "<StayTaskTray>", "<WindowHeight>",
        "<WindowPosX>", "<WindowPosY>", "<WindowWidth>", "<FolderBarWidth>200<", "<HostListViewStyle>",
        "<HostListViewHeaderItems/>", "<LogOutputFolder>%LOCALAPPDATA%\\Tanwick\\Gavelin 2015\\LogFiles<",
        "<ActionLogMaxViewItems>1000<", "<ActionLogFileSizeLimitMB>10<", "<EnableActionLog>1<",
        "<HostListViewGroupingGroupSortItem>", "<HostListViewGroupingCustomSortKey/>",
        "<HostListViewGroupingSortOrderAscent>1<", "<HostListViewSortItemIndex>4294967295<",
        "<HostListViewSortOrderAscent>1<", "</Configurations>", "</Settings>"};
    // Each piece must be found after the start of the previous one (at = found + 1), so the list
    // checks order as well as presence, and a missing piece reports the offset it was searched
    // from.
    size_t at = 0;
    for (const char* piece : order) {
        size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after offset " << at;
        at = found + 1;
    }
    size_t children = 0;
    // Counts lines that start with exactly three tabs and '<' after <Configurations>, stopping
    // past </Configurations>. This counts the direct children, given the saved file's indenting of
    // one tab per level and one child per line.
    for (size_t p = text.find("<Configurations>"); (p = text.find("\n\t\t\t<", p + 1)) != std::string::npos;) {
        if (p > text.find("</Configurations>")) break;
        ++children;
    }
    EXPECT_EQ(children, 38u);
}

TEST_F(SettingsFile, AutoRefreshUpToSixtyIsMinutes)
{
    struct Case {
        const char* text;
        DWORD milliseconds;
    } cases[] = {{"30", 1800000}, {"30000", 30000}, {"0", 0}, {"60", 3600000}, {"61", 61}, {"soon", 0}};
    for (const auto& c : cases) {
        CAppConfig config;
        config.AutoRefresh = 12345;
        std::wstring path =
            Write("3.01", FormatA("<Configurations><AutoRefresh>%s</AutoRefresh></Configurations>", c.text).c_str());
        ASSERT_EQ(Load(path, config), S_OK) << c.text;
        EXPECT_EQ(config.AutoRefresh, c.milliseconds) << c.text;
    }
}

TEST_F(SettingsFile, ElementNamesAreMatchedWithCase)
{
    CAppConfig config;
    ASSERT_EQ(Load(Write("3.01", "<Configurations><ShowToolbar>0</ShowToolbar><autorefresh>5</autorefresh>"
                                 "<ActionThreads>0</ActionThreads></Configurations>"),
                   config),
              S_OK);
    // The saved element is ShowToolBar, so ShowToolbar is ignored and the default 1 stays.
    EXPECT_EQ(config.ShowToolbar, 1u);  // the registry value's name is not the element's
    // autorefresh in lower case is ignored, leaving the default 0.
    EXPECT_EQ(config.AutoRefresh, 0u);
    // ActionThreads matches exactly and reads 0, in place of the default 15.
    EXPECT_EQ(config.ActionThreads, 0u);
    // Without any sender element the list is emptied; the default entry does not come back.
    EXPECT_TRUE(config.MagicPacketSenders.empty());
}

TEST_F(SettingsFile, FileWithoutConfigurationsReplacesOnlyTheSenders)
{
    CAppConfig config;
    config.PingTimeout = 4321;
    ASSERT_EQ(Load(Write("2.00", "<MagicPacketSenders><MagicPacketSender><BroadcastAddress>10.0.0.255"
                                 "</BroadcastAddress><SenderId>{0A1B2C3D-0000-4000-8000-000000000001}</SenderId>"
                                 "</MagicPacketSender></MagicPacketSenders>"),
                   config),
              S_OK);
    EXPECT_EQ(config.PingTimeout, 4321u);
    ExpectSameSenders({Sender(0x0A0000FF, L"", Id(L"{0A1B2C3D-0000-4000-8000-000000000001}"), L"")},
                      config.MagicPacketSenders);
}

TEST_F(SettingsFile, VersionsOutsideTwoToThreePointOneAreRefusedBeforeAnythingChanges)
{
    struct Case {
        const char* version;
        HRESULT result;
    } cases[] = {{"2.00", S_OK}, {"3.00", S_OK}, {"3.01", S_OK}, {"3.1", S_OK},
                 {"3.02", E_FILE_VERSION_NOT_SUPPORTED}, {"1.99", E_FILE_VERSION_NOT_SUPPORTED}};
    for (const auto& c : cases) {
        CAppConfig config;
        EXPECT_EQ(Load(Write(c.version, "<Configurations><PingTimeout>7</PingTimeout></Configurations>"), config),
                  c.result)
            << c.version;
        // A refused file leaves PingTimeout at the default 1000, while an accepted one sets it to
        // 7; this shows the version is checked before any setting changes.
        EXPECT_EQ(config.PingTimeout, c.result == S_OK ? 7u : 1000u) << c.version;
    }
}

// A data file picked by mistake, or any file of ours without settings, must not empty the sender entries and report
// success: it is refused, and the live settings stay as they were.
TEST_F(SettingsFile, FileWithoutSettingsIsRefusedAndChangesNothing)
{
    // Four files without settings: two data fixtures, the data file in the bin folder, and a
    // settings file that holds only an empty MagicPacketSenders.
    const std::wstring files[] = {
        XmlFixture(L"data-v300.gvdata"),
        BinPath(L"Gavelin.gvdata"),
        Write("3.01", "<MagicPacketSenders/>"),
        XmlFixture(L"data-wrong-root.gvdata"),
    };
    for (const auto& path : files) {
        CAppConfig config;
        config.PingTimeout = 4321;
        // before is copied after the preset, so the comparison also covers the changed
        // PingTimeout.
        const CAppConfig before(config);
        EXPECT_EQ(Load(path, config), E_XML_INVALID_DATA) << path;
        ExpectSameSettings(before, config);
    }
}

TEST_F(SettingsFile, SenderTextsThatCannotBeWrittenFailTheSaveAndKeepTheOldFile)
{
    std::wstring path = m_folder.Path(L"keep.gvconfig");
    // The file gets known content first, so finding that content afterwards shows the failed save
    // did not overwrite it.
    ASSERT_TRUE(WriteBytes(path, "old"));
    CAppConfig config;
    // Control character 0x01 is not allowed in XML 1.0 text, so this option cannot be written.
    config.MagicPacketSenders[0].SenderOption = std::wstring(L"a\x01b");
    EXPECT_EQ(Save(path, config), E_XML_INVALID_DATA);
    EXPECT_EQ(ReadBytes(path), "old");
}

// One setting away from its default, to a value every rule of its kind keeps as it is.
void ChangeOne(const AppConfigField& field, AppConfigValues& values)
{
    switch (field.kind) {
    case SettingKind::Number:
        // The numbers are DatabaseType 1, AutoRefresh 61000 (above 60, so it is read back as
        // milliseconds), ActionThreads 3, and 0x2000007 for the rest.
        values.*field.number = field.rule == SettingRule::DatabaseType  ? 1
                               : field.rule == SettingRule::AutoRefresh ? 61000
                               : field.rule == SettingRule::ActionThreads ? 3
                                                                          : 0x2000007;
        break;
    case SettingKind::Flag: values.*field.number = values.*field.number ? 0 : 1; break;
    case SettingKind::Signed: values.*field.signedNumber = -7; break;
    case SettingKind::Text:
    // Texts carry a non-ASCII character and the field's own registry name, so a value that lands
    // in another field is told apart from that field's own.
    case SettingKind::ExpandText: values.*field.text = std::wstring(L"値 ") + field.registryName; break;
    case SettingKind::Texts: values.*field.texts = {L"一", field.registryName}; break;
    }
}

// Each setting alone, through the registry and through the file: a table line with a wrong member, name or kind
// shows as a setting that does not come back or as another one that changes with it.
TEST_F(SettingsFile, EverySettingOfTheTableComesBackAloneThroughTheRegistryAndTheFile)
{
    ScratchRegistry scratch;
    const std::wstring path = m_folder.Path(L"one.gvconfig");
    size_t inFile = 0;
    for (const AppConfigField& field : AppConfigFields()) {
        SCOPED_TRACE(ToUtf8(field.registryName));
        CAppConfig changed;
        ChangeOne(field, changed);
        // A change that left the field at its default could not show a lost value, so the test
        // ends at such a field.
        ASSERT_FALSE(field.Equal(changed, CAppConfig()));

        // ScratchRegistry redirects HKEY_CURRENT_USER, so this save and the load below go to the
        // scratch key.
        ASSERT_EQ(changed.SaveToRegistry(), S_OK);
        CAppConfig fromRegistry;
        ASSERT_EQ(fromRegistry.LoadFromRegistry(), S_OK);
        EXPECT_EQ(DescribeAppConfigDifferences(changed, fromRegistry), std::vector<std::wstring>());
        EXPECT_TRUE(static_cast<const AppConfigValues&>(changed) == fromRegistry);

        ASSERT_EQ(Save(path, changed), S_OK);
        CAppConfig fromFile;
        ASSERT_EQ(Load(path, fromFile), S_OK);
        // A field that is not in the file keeps its default on load, so its expected difference is
        // exactly how changed differs from a default object. A field in the file must come back
        // with no difference.
        const std::vector<std::wstring> expected =
            field.InFile() ? std::vector<std::wstring>() : DescribeAppConfigDifferences(changed, CAppConfig());
        EXPECT_EQ(DescribeAppConfigDifferences(changed, fromFile), expected);
        if (field.InFile()) ++inFile;
    }
    // 38 of the table's fields are in the file, the same count as the Configurations children
    // checked in the order test.
    EXPECT_EQ(inFile, 38u);
}

} // namespace
