// The settings sheet with its general and detail pages, in real windows on a working copy of the settings.
#include "dialogs/ConfigSheetRules.h"
#include "dialogs/GavelinConfigSheet.h"
#include "res/Resource.h"
#include "testing/DialogDriver.h"
#include "testing/FieldDriver.h"

#include <gtest/gtest.h>

using namespace DialogDriver;

namespace {

// Returns the window of the page currently showing. The tests use it to see whether leaving a page
// was refused.
HWND CurrentPage(const CPropertySheet& sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet.m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void ShowPage(CPropertySheet& sheet, int index)
{
    // The switch goes through the check of the page being left, so a page that refuses stays
    // current.
    SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, index, 0);
}

void PressOk(CPropertySheet& sheet)
{
    // Pressing OK this way takes the same path as a click, including the page checks.
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

void SetText(HWND dialog, int id, const std::wstring& text)
{
    // The field is cleared first so the new text replaces the old rather than adding to it.
    Clear(dialog, id);
    TypeInto(dialog, id, text);
}

std::wstring FontFace(HWND window)
{
    LOGFONTW font = {};
    HFONT handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // Returns an empty name when the window has no font set or the font object cannot be read.
    if (!handle || !GetObjectW(handle, sizeof(font), &font)) return L"";
    return font.lfFaceName;
}

void SetCheck(HWND dialog, int id, bool checked)
{
    // The box is clicked only when its state differs, so the call is idempotent. The page still
    // receives a real click and updates its enabling as it would for a user.
    if ((SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED) != checked) Click(dialog, id);
}

}  // namespace

TEST(ConfigSheetRules, TheConnectionStringAndItsTestFollowTheDatabaseChoice)
{
    // The connection string is enabled only when the database is chosen, and the test button only
    // when, in addition, the string is not empty.
    const struct {
        bool database;
        const wchar_t* connection;
        GeneralPageEnabling expected;
    } cases[] = {
        {false, L"", {false, false}},
        {false, L"Server=db", {false, false}},
        {true, L"", {true, false}},
        {true, L"Server=db", {true, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, GetGeneralPageEnabling(c.database, c.connection)) << c.database << " " << c.connection;
    }
}

TEST(ConfigSheetRules, TheRefreshIntervalIsShownInSecondsAndStoredInMilliseconds)
{
    // Milliseconds become seconds with truncation: 1500 gives 1, and 999 gives 0.
    EXPECT_EQ(1, AutoRefreshSeconds(1500));
    EXPECT_EQ(0, AutoRefreshSeconds(999));
    EXPECT_EQ(3600, AutoRefreshSeconds(3600000));
    const struct {
        bool checked;
        long long seconds;
        DWORD stored;
    } cases[] = {{true, 0, 0}, {true, 1, 1000}, {true, 3600, 3600000}, {false, 60, 0}, {false, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.stored, AutoRefreshMilliseconds(c.checked, c.seconds)) << c.seconds;
}

TEST(ConfigSheet, ShowsItsPagesInTheGivenFontUnderItsCaption)
{
    std::wstring face;
    WORD size = 0;
    // The face and size are read from the general page's template and passed to the sheet.
    ASSERT_TRUE(GetDialogTemplateFont(IDD_CONFIG_GENERAL, face, size));
    EXPECT_EQ(L"Meiryo UI", face);
    EXPECT_EQ(9, size);
    CGavelinConfigSheet sheet(face, size);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(L"Gavelin の設定", Text(sheet.m_hWnd));
    // The sheet and each of its pages, as each is shown, in the general page's font.
    EXPECT_EQ(L"Meiryo UI", FontFace(sheet.m_hWnd));
    // Each page is shown before its font is read, because a property sheet page's window is
    // created only when it is first shown.
    for (int index = 0; index < 4; ++index) {
        ShowPage(sheet, index);
        HWND page = CurrentPage(sheet);
        ASSERT_NE(nullptr, page) << index;
        EXPECT_EQ(L"Meiryo UI", FontFace(page)) << "page " << index;
    }
    // The first page is shown again before the tab titles are read.
    ShowPage(sheet, 0);
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet.m_hWnd, PSM_GETTABCONTROL, 0, 0));
    ASSERT_NE(nullptr, tabs);
    std::vector<std::wstring> titles;
    for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
        wchar_t text[64] = {};
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        TabCtrl_GetItem(tabs, i, &item);
        titles.push_back(text);
    }
    // Only the first two tab titles are compared.
    EXPECT_EQ((std::vector<std::wstring>{L"基本設定", L"詳細設定"}), std::vector<std::wstring>(titles.begin(),
                                                                                          titles.begin() + 2));
    // No Apply button.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet.m_hWnd, 0x3021)));
}

TEST(ConfigSheet, GeneralPageRoundTrip)
{
    // This sheet is given an empty face and a size of zero.
    CGavelinConfigSheet sheet(L"", 0);
    sheet.Settings.DatabaseType = 0;
    sheet.Settings.ConnectionString = L"Server=old";
    sheet.Settings.LogOutputFolder = L"%APPDATA%\\Gavelin";
    sheet.Settings.ActionLogMaxViewItems = 1000;
    // A snapshot of the settings before the sheet opens, used to check what the fields show.
    const AppConfigValues shown = sheet.Settings;
    AppConfigValues typed = shown;
    typed.DatabaseType = 1;
    typed.ConnectionString = L"Server=db;Database=gavelin";
    typed.EnableActionLog = 0;
    typed.LogOutputFolder = L"%USERPROFILE%\\ログ";   // stored as typed, unexpanded
    typed.ActionLogMaxViewItems = 3600;               // no thousands separator on the way
    typed.StayTasktray = 1;
    ASSERT_TRUE(sheet.Create());
    HWND page = sheet.GeneralPage.m_hWnd;
    // An empty list means every general field shows its starting value.
    EXPECT_EQ(std::vector<int>(), FieldsNotShowing(page, CConfigGeneralPage::Fields(), shown));
    EnterFields(page, CConfigGeneralPage::Fields(), typed);
    // The typed 3600 reads back as "3600", with no digit grouping.
    EXPECT_EQ(L"3600", ItemText(page, IDC_LOG_MAX_VIEW_ITEMS));
    PressOk(sheet);
    ASSERT_TRUE(sheet.IsEnded());
    // The cast compares only the AppConfigValues part of Settings.
    EXPECT_EQ(typed, static_cast<const AppConfigValues&>(sheet.Settings));
}

TEST(ConfigSheet, TheRegistryChoiceDisablesTheConnectionStringButStillStoresIt)
{
    CGavelinConfigSheet sheet(L"", 0);
    sheet.Settings.DatabaseType = 7;   // any type but 0 shows as the database, and is stored as 1
    ASSERT_TRUE(sheet.Create());
    HWND page = sheet.GeneralPage.m_hWnd;
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(page, IDC_DATABASE_SERVER, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(IsEnabled(page, IDC_CONNECTION_STRING));
    EXPECT_FALSE(IsEnabled(page, IDC_CONNECTION_TEST));   // no string yet
    TypeInto(page, IDC_CONNECTION_STRING, L"Server=db");
    EXPECT_TRUE(IsEnabled(page, IDC_CONNECTION_TEST));
    Click(page, IDC_CONNECTION_TEST);   // defines no test: nothing opens, nothing changes
    Click(page, IDC_DATABASE_REGISTRY);
    EXPECT_FALSE(IsEnabled(page, IDC_CONNECTION_STRING));
    EXPECT_FALSE(IsEnabled(page, IDC_CONNECTION_TEST));
    PressOk(sheet);
    ASSERT_TRUE(sheet.IsEnded());
    // The registry choice stores 0, yet the connection string typed while it was disabled is still
    // stored.
    EXPECT_EQ(0u, sheet.Settings.DatabaseType);
    EXPECT_EQ(L"Server=db", sheet.Settings.ConnectionString);
}

TEST(ConfigSheet, DetailPageRefusesAnIntervalOrAWaitOutOfRangeAndStoresTheRest)
{
    const struct {
        const char* name;
        bool refresh;
        const wchar_t* seconds;
        bool delay;
        const wchar_t* wait;
        // autoRefresh is in milliseconds and autorunDelay in seconds; both matter only for cases
        // that are accepted.
        const wchar_t* refusal;   // null: accepted
        DWORD autoRefresh, autorunDelay;
    } cases[] = {
        {"interval 3601 refused", true, L"3601", false, L"0", L"自動更新の間隔は 1秒 から 3600秒 の間で設定してください。"},
        {"interval 3600 accepted", true, L"3600", false, L"0", nullptr, 3600000, 0},
        {"interval 0 is off", true, L"0", false, L"0", nullptr, 0, 0},
        {"unchecked interval is checked too", false, L"5000", false, L"0",
         L"自動更新の間隔は 1秒 から 3600秒 の間で設定してください。"},
        {"unchecked interval stores 0", false, L"60", false, L"0", nullptr, 0, 0},
        {"wait 31 refused", false, L"0", true, L"31", L"起動ウェイト時間は 1秒 から 30秒 の間で設定してください。"},
        {"wait 30 accepted", false, L"0", true, L"30", nullptr, 0, 30},
        {"unchecked wait stores 0", true, L"10", false, L"20", nullptr, 10000, 0},
        {"the interval is checked first", true, L"3601", true, L"31",
         L"自動更新の間隔は 1秒 から 3600秒 の間で設定してください。"},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case catches only that case's message boxes.
        MessageBoxRecorder boxes;
        CGavelinConfigSheet sheet(L"", 0);
        // Known starting values let the refused cases show that nothing was stored.
        sheet.Settings.AutoRefresh = 123000;
        sheet.Settings.AutorunDelay = 7;
        ASSERT_TRUE(sheet.Create()) << c.name;
        ShowPage(sheet, 1);
        HWND page = sheet.DetailPage.m_hWnd;
        ASSERT_EQ(page, CurrentPage(sheet));
        // Each box is checked while its field is typed into, since the field is enabled only then.
        // The box is then set to the case's state.
        SetCheck(page, IDC_AUTO_REFRESH, true);
        SetText(page, IDC_AUTO_REFRESH_SECONDS, c.seconds);
        SetCheck(page, IDC_AUTO_REFRESH, c.refresh);
        SetCheck(page, IDC_AUTORUN_DELAY, true);
        SetText(page, IDC_AUTORUN_DELAY_SECONDS, c.wait);
        SetCheck(page, IDC_AUTORUN_DELAY, c.delay);
        EXPECT_EQ(c.refresh, IsEnabled(page, IDC_AUTO_REFRESH_SECONDS)) << c.name;
        EXPECT_EQ(c.delay, IsEnabled(page, IDC_AUTORUN_DELAY_SECONDS)) << c.name;

        // Leaving the page checks it as OK does.
        ShowPage(sheet, 0);
        // A refused case shows exactly one box, because only the first failing field is reported.
        // In the last case, the interval message appears and the wait message does not.
        if (c.refusal) {
            EXPECT_EQ(page, CurrentPage(sheet)) << c.name;
            ASSERT_EQ(1u, boxes.boxes.size()) << c.name;
            EXPECT_EQ(c.refusal, boxes.boxes[0].text) << c.name;
            // OK is refused in the same way, and the sheet stays open.
            PressOk(sheet);
            EXPECT_FALSE(sheet.IsEnded()) << c.name;
            // The refused text stays in the field, so the user can correct it.
            EXPECT_EQ(c.seconds, ItemText(page, IDC_AUTO_REFRESH_SECONDS)) << c.name;   // the typed values stay
            EXPECT_EQ(123000u, sheet.Settings.AutoRefresh) << c.name;
            EXPECT_EQ(7u, sheet.Settings.AutorunDelay) << c.name;
            continue;
        }
        // An accepted page leaves without showing any box.
        EXPECT_EQ(0u, boxes.boxes.size()) << c.name;
        PressOk(sheet);
        ASSERT_TRUE(sheet.IsEnded()) << c.name;
        EXPECT_EQ(c.autoRefresh, sheet.Settings.AutoRefresh) << c.name;
        EXPECT_EQ(c.autorunDelay, sheet.Settings.AutorunDelay) << c.name;
    }
}

TEST(ConfigSheet, DetailPageShowsWholeSecondsAndItsOptions)
{
    CGavelinConfigSheet sheet(L"", 0);
    // 1500 ms shows as 1 whole second.
    sheet.Settings.AutoRefresh = 1500;
    sheet.Settings.AutorunDelay = 0;
    sheet.Settings.IgnoreError = 1;
    sheet.Settings.ShowNews = 0;
    sheet.Settings.NewsUrl = L"http://127.0.0.1/news.rdf";
    ASSERT_TRUE(sheet.Create());
    ShowPage(sheet, 1);
    HWND page = sheet.DetailPage.m_hWnd;
    const AppConfigValues shown = sheet.Settings;
    EXPECT_EQ(std::vector<int>(), FieldsNotShowing(page, CConfigDetailPage::Fields(), shown));
    EXPECT_EQ(L"1", ItemText(page, IDC_AUTO_REFRESH_SECONDS));
    // A wait of 0 shows as an unchecked box, with both its field and its spin control disabled.
    EXPECT_FALSE(IsEnabled(page, IDC_AUTORUN_DELAY_SECONDS));
    EXPECT_FALSE(IsEnabled(page, IDC_AUTORUN_DELAY_SPIN));
    // With news turned off, the URL field starts disabled.
    EXPECT_FALSE(IsEnabled(page, IDC_NEWS_URL));
    Click(page, IDC_SHOW_NEWS);
    EXPECT_TRUE(IsEnabled(page, IDC_NEWS_URL));
    SetText(page, IDC_NEWS_URL, L"http://127.0.0.1:8080/rss");
    Click(page, IDC_SKIP_POWER_OFF);
    // IgnoreError starts at 1, so this click clears it.
    Click(page, IDC_IGNORE_ERROR);
    PressOk(sheet);
    ASSERT_TRUE(sheet.IsEnded());
    // 1.5 s went back as whole seconds.
    EXPECT_EQ(1000u, sheet.Settings.AutoRefresh);
    EXPECT_EQ(1u, sheet.Settings.ShowNews);
    EXPECT_EQ(L"http://127.0.0.1:8080/rss", sheet.Settings.NewsUrl);
    EXPECT_EQ(1u, sheet.Settings.SkipPowerOff);
    EXPECT_EQ(0u, sheet.Settings.IgnoreError);
}

TEST(ConfigSheet, PagesNeverOpenedLeaveTheirFieldsAndCancelKeepsEverything)
{
    // The same steps are run once with OK and once with Cancel.
    for (int button : {PSBTN_OK, PSBTN_CANCEL}) {
        CGavelinConfigSheet sheet(L"", 0);
        sheet.Settings.AutoRefresh = 1500;   // the detail page would store 1000
        sheet.Settings.StayTasktray = 0;
        ASSERT_TRUE(sheet.Create());
        // StayTasktray is switched from 0 to 1 on the general page. OK stores the change, and
        // Cancel keeps 0.
        Click(sheet.GeneralPage.m_hWnd, IDC_STAY_TASKTRAY);
        SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, button, 0);
        ASSERT_TRUE(sheet.IsEnded());
        // The detail page was never shown, so its 1500 is not rounded to 1000, even with OK.
        EXPECT_EQ(1500u, sheet.Settings.AutoRefresh) << button;
        EXPECT_EQ(button == PSBTN_OK ? 1u : 0u, sheet.Settings.StayTasktray) << button;
    }
}
