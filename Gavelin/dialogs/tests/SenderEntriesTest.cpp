// The sender entries page and the sender entry dialog: their rules as tables, the page and the dialog in real
// windows with senders of the tests' own (wrappers whose exports are functions of this file) and the test kit's
// sender DLL, whose setup dialog closes by itself.
#include "dialogs/ConfigWolPage.h"
#include "dialogs/GavelinConfigSheet.h"
#include "dialogs/MagicPacketSenderDlg.h"
#include "dialogs/SenderEntryRules.h"
#include "plugin/MagicPacketSenderManager.h"
#include "res/Resource.h"
#include "base/Guid.h"
#include "testing/DialogDriver.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cwchar>

using namespace DialogDriver;

namespace {

// Four fake sender ids that differ only in their last byte. Relay, forwarder and broken are
// answered by this file's functions; kUnloadedId belongs to no listed sender.
constexpr GUID kRelayId = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
constexpr GUID kForwarderId = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};
constexpr GUID kBrokenId = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x03}};
constexpr GUID kUnloadedId = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x04}};
// {4D3C2B1A-0F9E-4D8C-B7A6-958473625140}, the kit sender built beside this test.
constexpr GUID kKitSenderId = {0x4D3C2B1A, 0x0F9E, 0x4D8C, {0xB7, 0xA6, 0x95, 0x84, 0x73, 0x62, 0x51, 0x40}};

// Fills the information record the way a sender's information export would: id, display name, and
// the file name "Fake.dll", which appears later in the information box text.
HRESULT FillInfo(PLUGININFOW* info, const GUID& id, const wchar_t* name)
{
    info->PluginId = id;
    wcsncpy(info->DisplayName, name, std::size(info->DisplayName) - 1);
    wcsncpy(info->FileName, L"Fake.dll", std::size(info->FileName) - 1);
    return S_OK;
}
HRESULT WINAPI RelayInfo(PLUGININFOW* info)
{
    return FillInfo(info, kRelayId, L"中継サービス");
}
HRESULT WINAPI ForwarderInfo(PLUGININFOW* info)
{
    return FillInfo(info, kForwarderId, L"HTTP 転送");
}
// Fills the record but returns E_FAIL. The dialog's combo leaves this sender out, and FindSender
// and the sender column treat it as absent even though it is in the list.
HRESULT WINAPI BrokenInfo(PLUGININFOW* info)
{
    FillInfo(info, kBrokenId, L"壊れた");
    return E_FAIL;
}

// What the setup export was given and what it does: its result, and the text it leaves in the buffer.
struct SetupScript {
    // What the setup export returns. The rule tests treat 1 as confirmed, and 2, 0 and -1 as not
    // confirmed.
    int result = 1;
    std::wstring writes;        // written with its terminator
    bool fillUnterminated = false;  // fills every character of the buffer instead
    // The options the export found in its buffer, read up to the terminator or cch, whichever
    // comes first.
    std::wstring given;
    // The buffer size in characters that the caller passed.
    DWORD givenSize = 0;
    // Counts calls, so a test can show that a setup was not run.
    int calls = 0;
};
// A global, because the export is a plain function pointer with no context argument; each
// FakeSenders resets it.
SetupScript g_setup;

// Records what it was given, then either fills the whole buffer with 'x' and no terminator, or
// copies the scripted text. wcsncpy pads the rest with zeros when that text is shorter than cch.
int WINAPI ScriptedSetup(HWND, LPWSTR options, DWORD cch, DWORD)
{
    ++g_setup.calls;
    // wcsnlen bounds the read by cch, so even a buffer without a terminator is not read past its
    // end.
    g_setup.given = std::wstring(options, wcsnlen(options, cch));
    g_setup.givenSize = cch;
    if (g_setup.fillUnterminated) {
        std::fill(options, options + cch, L'x');
    } else {
        wcsncpy(options, g_setup.writes.c_str(), cch);
    }
    return g_setup.result;
}

// Three senders that need no DLL, as the sender manager would list them.
struct FakeSenders {
    CMagicPacketSender relay, forwarder, broken;
    FakeSenders()
    {
        relay.GetInfo = RelayInfo;
        forwarder.GetInfo = ForwarderInfo;
        broken.GetInfo = BrokenInfo;
        // All three senders share one setup function, so a single script controls whichever sender
        // the dialog runs.
        for (CMagicPacketSender* sender : {&relay, &forwarder, &broken}) sender->ShowSetupDlg = ScriptedSetup;
        // Resets the script so that results, texts and call counts from an earlier test do not
        // carry over.
        g_setup = SetupScript();
    }
    // The order is relay, broken, forwarder. Because the dialog leaves out broken, forwarder ends
    // up at combo index 2 after "未選択" and relay.
    std::vector<CMagicPacketSender*> List() { return {&relay, &broken, &forwarder}; }
};

// Address 0 stands for the default entry throughout these tests.
CMagicPacketSenderSetting Entry(DWORD address, const GUID& sender, const wchar_t* options = L"")
{
    CMagicPacketSenderSetting entry;
    entry.BroadcastAddress = address;
    entry.SenderId = sender;
    entry.SenderOption = options;
    return entry;
}

// Reads the first two columns (address and sender) of each list row; a cell longer than 127
// characters is cut to fit the 128-character buffer.
std::vector<std::vector<std::wstring>> Rows(HWND list)
{
    std::vector<std::vector<std::wstring>> rows;
    const int count = ListView_GetItemCount(list);
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < 2; ++column) {
            wchar_t text[128] = {};
            ListView_GetItemText(list, row, column, text, 128);
            cells.push_back(text);
        }
        rows.push_back(cells);
    }
    return rows;
}

// Runs `drive` on the next sender entry dialog when it opens.
struct EntryDialogDriver {
    // The page opens the entry dialog during the Add or Edit click, so the test's steps have to
    // run from inside that call. The init hook does this, running drive only for dialogs built
    // from the sender-entry template.
    explicit EntryDialogDriver(std::function<void(HWND)> drive)
    {
        CDialog::SetInitHook([drive](CDialog& dialog) {
            if (dialog.m_templateId == IDD_MAGIC_PACKET_SENDER) drive(dialog.m_hWnd);
        });
    }
    // Clears the hook so later dialogs are not driven; the braces around each driver in the tests
    // limit how long it lives.
    ~EntryDialogDriver() { CDialog::SetInitHook(nullptr); }
};

}  // namespace

TEST(SenderEntryRules, EntriesAreListedFromTheHighestAddressDownWithTheDefaultLast)
{
    std::vector<CMagicPacketSenderSetting> entries = {Entry(0xC0A801FF, kRelayId), Entry(0, kRelayId),
                                                      Entry(0x0A0000FF, kRelayId)};
    SortSenderEntries(entries);
    EXPECT_EQ(0xC0A801FFu, entries[0].BroadcastAddress);
    EXPECT_EQ(0x0A0000FFu, entries[1].BroadcastAddress);
    EXPECT_EQ(0u, entries[2].BroadcastAddress);
    // Unsigned: an address above 127.255.255.255 is not negative.
    std::vector<CMagicPacketSenderSetting> high = {Entry(0x7F0000FF, kRelayId), Entry(0xFFFFFFFF, kRelayId)};
    SortSenderEntries(high);
    // Read as a signed int, 0xFFFFFFFF is -1 and would sort last; compared unsigned, it comes
    // first.
    EXPECT_EQ(0xFFFFFFFFu, high[0].BroadcastAddress);

    // The high byte is printed first: C0 A8 01 FF gives 192.168.1.255. Address 0 shows the label
    // passed in instead.
    EXPECT_EQ(L"192.168.1.255", SenderEntryAddressText(0xC0A801FF, L"(デフォルト)"));
    EXPECT_EQ(L"(デフォルト)", SenderEntryAddressText(0, L"(デフォルト)"));
}

TEST(SenderEntryRules, TwoEntriesForOneAddressAreFound)
{
    const struct {
        const char* name;
        std::vector<CMagicPacketSenderSetting> entries;
        bool duplicate;
    } cases[] = {
        {"two defaults", {Entry(0, kRelayId), Entry(0, kForwarderId)}, true},
        {"default and another", {Entry(0, kRelayId), Entry(0x0A0000FF, kRelayId)}, false},
        {"two for 10.0.0.255 among others",
         {Entry(0x0A0000FF, kRelayId), Entry(0xC0A801FF, kRelayId), Entry(0x0A0000FF, kForwarderId), Entry(0, kRelayId)},
         true},
        {"one address each", {Entry(0x0A0000FF, kRelayId), Entry(0x0A0001FF, kRelayId)}, false},
        {"none", {}, false},
    };
    for (auto c : cases) {
        SortSenderEntries(c.entries);
        EXPECT_EQ(c.duplicate, HasDuplicateBroadcastAddress(c.entries)) << c.name;
    }
}

TEST(SenderEntryRules, TheSenderColumnNamesTheLoadedSenderElseItsId)
{
    FakeSenders senders;
    EXPECT_EQ(L"HTTP 転送", SenderEntrySenderText(kForwarderId, senders.List()));
    EXPECT_EQ(L"中継サービス", SenderEntrySenderText(kRelayId, senders.List()));
    // Not loaded, and loaded but without an answer from its information export.
    EXPECT_EQ(GuidToString(kUnloadedId), SenderEntrySenderText(kUnloadedId, senders.List()));
    EXPECT_EQ(GuidToString(kBrokenId), SenderEntrySenderText(kBrokenId, senders.List()));
    // With an empty sender list the text is still the id, in braces and upper-case hex.
    EXPECT_EQ(L"{11111111-2222-3333-4444-555555555504}", SenderEntrySenderText(kUnloadedId, {}));
    EXPECT_EQ(&senders.relay, FindSender(kRelayId, senders.List()));
    // FindSender also skips the sender whose information export fails, returning nullptr although
    // it is in the list.
    EXPECT_EQ(nullptr, FindSender(kBrokenId, senders.List()));
}

TEST(SenderEntryRules, OnlyAConfirmedSetupReplacesTheOptionsReadWithinTheBuffer)
{
    const struct {
        const char* name;
        int result;
        bool unterminated;
        std::wstring options;
    } cases[] = {
        {"confirmed", 1, false, L"URL=http%3a%2f%2f127.0.0.1%2fwol"},
        {"cancelled after writing", 2, false, L"URL=old"},
        {"failed", 0, false, L"URL=old"},
        {"confirmed without a terminator", 1, true, std::wstring(kSenderSetupBufferSize - 1, L'x')},
        {"cancelled without a terminator", -1, true, L"URL=old"},
    };
    for (const auto& c : cases) {
        FakeSenders senders;
        g_setup.result = c.result;
        g_setup.writes = L"URL=http%3a%2f%2f127.0.0.1%2fwol";
        g_setup.fillUnterminated = c.unterminated;
        std::wstring options = L"URL=old";
        // The export's result is returned unchanged. The current options are passed in a buffer of
        // kSenderSetupBufferSize characters, as the next two checks show.
        EXPECT_EQ(c.result, RunSenderSetup(senders.relay, nullptr, options)) << c.name;
        EXPECT_EQ(L"URL=old", g_setup.given) << c.name;
        EXPECT_EQ(kSenderSetupBufferSize, g_setup.givenSize) << c.name;
        EXPECT_EQ(c.options, options) << c.name;
    }
    CMagicPacketSender withoutSetup;
    std::wstring options = L"URL=old";
    // A sender without a setup export gives -1 and leaves the options as they were.
    EXPECT_EQ(-1, RunSenderSetup(withoutSetup, nullptr, options));
    EXPECT_EQ(L"URL=old", options);

    // The options are kept only when the two sender ids match; for different ids the result is
    // empty.
    EXPECT_EQ(L"URL=a", SenderOptionFor(kRelayId, kRelayId, L"URL=a"));
    EXPECT_EQ(L"", SenderOptionFor(kForwarderId, kRelayId, L"URL=a"));
}

TEST(MagicPacketSenderDlg, ListsTheAnsweringSendersAndChoosesTheEntrysOwn)
{
    FakeSenders senders;
    CMagicPacketSenderSetting entry = Entry(0x0A0000FF, kForwarderId, L"URL=a");
    CMagicPacketSenderDlg dialog(&entry, senders.List());
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"Magic Packet 送信設定", Text(hwnd));
    // The broken sender's information export fails: it is not offered.
    EXPECT_EQ((std::vector<std::wstring>{L"未選択", L"中継サービス", L"HTTP 転送"}), ComboItems(hwnd, IDC_SENDER_PLUGIN));
    // Index 2 is the forwarder, the entry's own sender.
    EXPECT_EQ(2, SendDlgItemMessageW(hwnd, IDC_SENDER_PLUGIN, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(0x0A0000FFu, IpAddress(hwnd, IDC_SENDER_BROADCAST));
    EXPECT_EQ(L"URL=a", dialog.GetOptionText());
}

// The broadcast address 0.0.0.0 is the default entry's: unlike an address that is none, it shows as four zeros.
TEST(MagicPacketSenderDlg, TheDefaultEntrysAddressShowsAsZeros)
{
    FakeSenders senders;
    CMagicPacketSenderSetting entry = Entry(0, kForwarderId, L"URL=a");
    CMagicPacketSenderDlg dialog(&entry, senders.List());
    ASSERT_TRUE(dialog.Create());
    // Starts at 1, so reading 0 proves the control wrote the value.
    DWORD address = 1;
    // IPM_GETADDRESS returns the number of non-blank fields. A result of 4 means every field shows
    // 0 rather than being blank.
    EXPECT_EQ(4, SendDlgItemMessageW(dialog.m_hWnd, IDC_SENDER_BROADCAST, IPM_GETADDRESS, 0,
                                     reinterpret_cast<LPARAM>(&address)));
    EXPECT_EQ(0u, address);
    Click(dialog.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(0u, entry.BroadcastAddress);
}

TEST(MagicPacketSenderDlg, OkWithoutASenderChangesNothingAndWaitsForOne)
{
    FakeSenders senders;
    const CMagicPacketSenderSetting before = Entry(0x0A0000FF, kUnloadedId, L"URL=kept");
    CMagicPacketSenderSetting entry = before;
    CMagicPacketSenderDlg dialog(&entry, senders.List());
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    // The entry's sender is not loaded: the dialog shows none chosen.
    EXPECT_EQ(0, SendDlgItemMessageW(hwnd, IDC_SENDER_PLUGIN, CB_GETCURSEL, 0, 0));
    TypeIpAddress(hwnd, IDC_SENDER_BROADCAST, 0xC0A801FF);
    Click(hwnd, IDOK);
    // A null m_hWnd would mean the dialog had closed.
    ASSERT_NE(nullptr, dialog.m_hWnd) << "the dialog closed without a sender";
    EXPECT_EQ(before, entry);
    // The refusal moves focus to the sender combo.
    EXPECT_EQ(GetDlgItem(hwnd, IDC_SENDER_PLUGIN), GetFocus());
    // A later Cancel leaves the entry as it was.
    Click(hwnd, IDCANCEL);
    EXPECT_EQ(IDCANCEL, dialog.GetResult());
    EXPECT_EQ(before, entry);

    // The twin: with a sender chosen, OK writes the entry and closes. Another sender's options are not taken over.
    CMagicPacketSenderDlg chosen(&entry, senders.List());
    ASSERT_TRUE(chosen.Create());
    TypeIpAddress(chosen.m_hWnd, IDC_SENDER_BROADCAST, 0xC0A801FF);
    // The entry still names the unloaded sender with "URL=kept". Choosing the relay (index 1)
    // stores empty options, because their owner differs.
    SelectComboItem(chosen.m_hWnd, IDC_SENDER_PLUGIN, 1);
    Click(chosen.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, chosen.GetResult());
    EXPECT_EQ(0xC0A801FFu, entry.BroadcastAddress);
    EXPECT_TRUE(IsEqualGUID(kRelayId, entry.SenderId));
    EXPECT_EQ(L"", entry.SenderOption);
}

TEST(MagicPacketSenderDlg, AHalfTypedBroadcastAddressIsRefusedAtItsControl)
{
    const std::wstring kIncompleteAddress = L"アドレスに空欄があります。4つの欄をすべて入力するか、すべて空欄にしてください。";
    FakeSenders senders;
    const struct {
        const char* name;
        std::vector<std::wstring> parts;
        bool refused;
        DWORD stored;
    } cases[] = {
        {"192.168.1.", {L"192", L"168", L"1", L""}, true, 0},
        {"the whole address", {L"192", L"168", L"1", L"255"}, false, 0xC0A801FF},
        {"blank: the default entry", {L"", L"", L"", L""}, false, 0},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each case records only its own message boxes.
        MessageBoxRecorder boxes;
        const CMagicPacketSenderSetting before = Entry(0x0A0000FF, kRelayId, L"URL=a");
        CMagicPacketSenderSetting entry = before;
        CMagicPacketSenderDlg dialog(&entry, senders.List());
        ASSERT_TRUE(dialog.Create());
        HWND hwnd = dialog.m_hWnd;
        TypeIpAddressParts(hwnd, IDC_SENDER_BROADCAST, c.parts);
        Click(hwnd, IDOK);
        if (c.refused) {
            // An empty result from RefusalMismatch means the refusal met what it checks for this
            // control and text.
            EXPECT_EQ(L"", RefusalMismatch(boxes, hwnd, IDC_SENDER_BROADCAST, kIncompleteAddress)) << c.name;
            EXPECT_EQ(before, entry) << c.name;
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << c.name;
            EXPECT_EQ(IDOK, dialog.GetResult()) << c.name;
            // Four blank fields store 0, the default entry's address.
            EXPECT_EQ(c.stored, entry.BroadcastAddress) << c.name;
        }
    }
}

TEST(MagicPacketSenderDlg, SetupEditsTheOptionsOfTheChosenSenderOnly)
{
    FakeSenders senders;
    CMagicPacketSenderSetting entry = Entry(0, kRelayId, L"HOST=10.0.0.1");
    {
        // Switching to another sender without its setup stores no options.
        CMagicPacketSenderDlg dialog(&entry, senders.List());
        ASSERT_TRUE(dialog.Create());
        // Index 2 is the forwarder. Without running its setup, the entry's relay options are
        // dropped.
        SelectComboItem(dialog.m_hWnd, IDC_SENDER_PLUGIN, 2);
        Click(dialog.m_hWnd, IDOK);
        EXPECT_EQ(IDOK, dialog.GetResult());
        EXPECT_TRUE(IsEqualGUID(kForwarderId, entry.SenderId));
        EXPECT_EQ(L"", entry.SenderOption);
    }
    {
        // The setup of the chosen sender starts from its own options; only a confirmed one replaces them.
        entry = Entry(0, kRelayId, L"HOST=10.0.0.1");
        CMagicPacketSenderDlg dialog(&entry, senders.List());
        ASSERT_TRUE(dialog.Create());
        HWND hwnd = dialog.m_hWnd;
        // Result 2 is not confirmed, so the options stay as they were, while given shows that the
        // setup started from the entry's own options.
        g_setup.result = 2;
        g_setup.writes = L"HOST=cancelled";
        Click(hwnd, IDC_SENDER_SETUP);
        EXPECT_EQ(L"HOST=10.0.0.1", g_setup.given);
        EXPECT_EQ(L"HOST=10.0.0.1", dialog.GetOptionText());
        g_setup.result = 1;
        g_setup.writes = L"HOST=10.0.0.2";
        Click(hwnd, IDC_SENDER_SETUP);
        EXPECT_EQ(L"HOST=10.0.0.2", dialog.GetOptionText());
        // Another sender's setup starts empty; confirmed, the options become that sender's.
        SelectComboItem(hwnd, IDC_SENDER_PLUGIN, 2);
        // The result is still 1 from before, so this setup is confirmed.
        g_setup.writes = L"URL=x";
        Click(hwnd, IDC_SENDER_SETUP);
        // The relay's options are not handed to the forwarder's setup.
        EXPECT_EQ(L"", g_setup.given);
        EXPECT_TRUE(IsEqualGUID(kForwarderId, dialog.GetOptionOwner()));
        // "未選択" has no setup and no information box.
        const int calls = g_setup.calls;
        SelectComboItem(hwnd, IDC_SENDER_PLUGIN, 0);
        // Records the texts of information dialogs opened while it exists, read from their plugin
        // text control.
        OpenedDialogRecorder abouts(IDD_MODULE_ABOUT, IDC_PLUGIN_TEXT);
        Click(hwnd, IDC_SENDER_SETUP);
        Click(hwnd, IDC_SENDER_ABOUT);
        EXPECT_EQ(calls, g_setup.calls);
        EXPECT_TRUE(abouts.texts.empty());
        // The chosen sender's information box shows its record.
        SelectComboItem(hwnd, IDC_SENDER_PLUGIN, 1);
        Click(hwnd, IDC_SENDER_ABOUT);
        ASSERT_EQ(1u, abouts.texts.size());
        // find returning 0 means the text starts with the display name, a blank line, the file
        // name and "Version".
        EXPECT_EQ(0u, abouts.texts[0].find(L"中継サービス\n\nFake.dll Version ")) << abouts.texts[0];
        SelectComboItem(hwnd, IDC_SENDER_PLUGIN, 2);
        Click(hwnd, IDOK);
        // Back on the forwarder, OK stores the options its confirmed setup wrote, because their
        // owner matches.
        EXPECT_EQ(L"URL=x", entry.SenderOption);
        EXPECT_TRUE(IsEqualGUID(kForwarderId, entry.SenderId));
    }
}

TEST(MagicPacketSenderDlg, TheKitSendersOwnSetupDialogEditsItsOptions)
{
    CMagicPacketSenderManager manager;
    // Loads the real kit sender DLL from the build output for this directory.
    manager.LoadSenders(BuildPath(L"Gavelin/dialogs/tests"));
    std::vector<CMagicPacketSender*> loaded;
    manager.GetAll(loaded);
    // ASSERT so the dialog is not built when the kit sender did not load.
    ASSERT_NE(nullptr, FindSender(kKitSenderId, loaded));
    CMagicPacketSenderSetting entry = Entry(0, kKitSenderId, L"DIALOG=OK&DIALOGTEXT=typed");
    CMagicPacketSenderDlg dialog(&entry, loaded);
    ASSERT_TRUE(dialog.Create());
    Click(dialog.m_hWnd, IDC_SENDER_SETUP);
    Click(dialog.m_hWnd, IDOK);
    ASSERT_EQ(IDOK, dialog.GetResult());
    // Only the pieces of the stored options are checked, not the whole string.
    EXPECT_NE(std::wstring::npos, entry.SenderOption.find(L"TEXT=typed")) << entry.SenderOption;
    EXPECT_NE(std::wstring::npos, entry.SenderOption.find(L"CONFIRMED=1")) << entry.SenderOption;
}

TEST(ConfigWolPage, ListsTheEntriesAndEditsThemInTheEntryDialog)
{
    FakeSenders senders;
    CAppConfig settings;
    settings.MagicPacketSenders.clear();
    settings.MagicPacketSenders.push_back(Entry(0xC0A801FF, kRelayId, L"HOST=10.0.0.1"));
    settings.MagicPacketSenders.push_back(Entry(0, kForwarderId));
    settings.MagicPacketSenders.push_back(Entry(0x0A0000FF, kUnloadedId, L"KEEP=1"));
    CPropertySheet sheet(IDS_CONFIG_SHEET_CAPTION, nullptr);
    CConfigWolPage page(settings, senders.List());
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    HWND hwnd = page.m_hWnd;
    HWND list = GetDlgItem(hwnd, IDC_SENDER_ENTRIES);
    const std::wstring unloaded = GuidToString(kUnloadedId);
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"192.168.1.255", L"中継サービス"},
                                                      {L"10.0.0.255", unloaded},
                                                      {L"(デフォルト)", L"HTTP 転送"}}),
              Rows(list));
    // With no row selected, Edit and Delete are disabled.
    EXPECT_FALSE(IsEnabled(hwnd, IDC_SENDER_DELETE));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_SENDER_EDIT));

    // Add: a new entry for 172.16.0.255 through the relay sender; the list is refilled in order, nothing selected.
    {
        EntryDialogDriver driver([](HWND dialog) {
            EXPECT_EQ(0u, IpAddress(dialog, IDC_SENDER_BROADCAST));
            EXPECT_EQ(0, SendDlgItemMessageW(dialog, IDC_SENDER_PLUGIN, CB_GETCURSEL, 0, 0));
            TypeIpAddress(dialog, IDC_SENDER_BROADCAST, 0xAC1000FF);
            SelectComboItem(dialog, IDC_SENDER_PLUGIN, 1);
            Click(dialog, IDOK);
        });
        Click(hwnd, IDC_SENDER_ADD);
    }
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"192.168.1.255", L"中継サービス"},
                                                      {L"172.16.0.255", L"中継サービス"},
                                                      {L"10.0.0.255", unloaded},
                                                      {L"(デフォルト)", L"HTTP 転送"}}),
              Rows(list));
    // The list is refilled after Add and nothing is selected, so Edit stays disabled.
    EXPECT_FALSE(IsEnabled(hwnd, IDC_SENDER_EDIT));

    // Edit by double click: the 10.0.0.255 entry gets the forwarder; Cancel of an edit changes nothing.
    SelectListRow(list, 2);
    EXPECT_TRUE(IsEnabled(hwnd, IDC_SENDER_EDIT));
    EXPECT_TRUE(IsEnabled(hwnd, IDC_SENDER_DELETE));
    {
        EntryDialogDriver driver([](HWND dialog) { Click(dialog, IDCANCEL); });
        Click(hwnd, IDC_SENDER_EDIT);
    }
    // A cancelled edit leaves the row's sender text as the id.
    EXPECT_EQ(unloaded, Rows(list)[2][1]);
    {
        EntryDialogDriver driver([](HWND dialog) {
            EXPECT_EQ(0x0A0000FFu, IpAddress(dialog, IDC_SENDER_BROADCAST));
            SelectComboItem(dialog, IDC_SENDER_PLUGIN, 2);
            Click(dialog, IDOK);
        });
        // A double click opens the same entry dialog as Edit.
        DoubleClickListRow(list, 2);
    }
    EXPECT_EQ(L"HTTP 転送", Rows(list)[2][1]);

    // Delete at once, without a question.
    MessageBoxRecorder boxes;
    SelectListRow(list, 0);
    Click(hwnd, IDC_SENDER_DELETE);
    EXPECT_EQ(0u, boxes.boxes.size());
    EXPECT_EQ(3u, Rows(list).size());
    // The deletion leaves no row selected, so Delete is disabled again.
    EXPECT_FALSE(IsEnabled(hwnd, IDC_SENDER_DELETE));
    // Nothing reaches the settings before OK.
    EXPECT_EQ(3u, settings.MagicPacketSenders.size());

    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(sheet.IsEnded());
    ASSERT_EQ(3u, settings.MagicPacketSenders.size());
    EXPECT_EQ(0xAC1000FFu, settings.MagicPacketSenders[0].BroadcastAddress);
    EXPECT_TRUE(IsEqualGUID(kRelayId, settings.MagicPacketSenders[0].SenderId));
    EXPECT_EQ(0x0A0000FFu, settings.MagicPacketSenders[1].BroadcastAddress);
    EXPECT_TRUE(IsEqualGUID(kForwarderId, settings.MagicPacketSenders[1].SenderId));
    EXPECT_EQ(L"", settings.MagicPacketSenders[1].SenderOption);   // the unloaded sender's options went with it
    EXPECT_EQ(0u, settings.MagicPacketSenders[2].BroadcastAddress);
}

TEST(ConfigWolPage, TwoEntriesForOneAddressAreRefusedWith14007AndAnEmptyListIsAccepted)
{
    for (bool duplicate : {true, false}) {
        FakeSenders senders;
        CAppConfig settings;
        settings.MagicPacketSenders.clear();
        settings.MagicPacketSenders.push_back(Entry(0, kRelayId));
        // A second entry at address 0 makes two defaults.
        if (duplicate) settings.MagicPacketSenders.push_back(Entry(0, kForwarderId));
        CPropertySheet sheet(IDS_CONFIG_SHEET_CAPTION, nullptr);
        CConfigWolPage page(settings, senders.List());
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create());
        MessageBoxRecorder boxes;
        SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
        if (duplicate) {
            // The refusal keeps the sheet open.
            EXPECT_FALSE(sheet.IsEnded());
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(L"同じブロードキャストアドレスのエントリが存在します。", boxes.boxes[0].text);
            // The user removes one of them; then OK goes through.
            SelectListRow(GetDlgItem(page.m_hWnd, IDC_SENDER_ENTRIES), 0);
            Click(page.m_hWnd, IDC_SENDER_DELETE);
            SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
            ASSERT_TRUE(sheet.IsEnded());
            EXPECT_EQ(1u, settings.MagicPacketSenders.size());
        } else {
            EXPECT_EQ(0u, boxes.boxes.size());
            ASSERT_TRUE(sheet.IsEnded());
            EXPECT_EQ(1u, settings.MagicPacketSenders.size());
        }
    }
    // No entry at all is accepted.
    FakeSenders senders;
    CAppConfig settings;
    settings.MagicPacketSenders.clear();
    CPropertySheet sheet(IDS_CONFIG_SHEET_CAPTION, nullptr);
    CConfigWolPage page(settings, senders.List());
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(sheet.IsEnded());
}
