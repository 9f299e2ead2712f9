// The linked action page on a store with groups A to C in a scratch registry key: the masks as group letters, the
// group dialog for the chosen row, and what OK stores.
#include "dialogs/ConfigLinkedActionPage.h"
#include "dialogs/GavelinConfigSheet.h"
#include "model/GavelinData.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "testing/DialogDriver.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using namespace DialogDriver;

namespace {

// Reads one list-view cell through a zeroed 128-character buffer, so longer text is cut and a cell
// that writes nothing reads as an empty string.
std::wstring Cell(HWND list, int row, int column)
{
    wchar_t text[128] = {};
    ListView_GetItemText(list, row, column, text, 128);
    return text;
}

// Clicks a list-box item 4 pixels inside its right edge, at its vertical middle, sending
// button-down then button-up straight to the list.
void ClickGroup(HWND list, int index)
{
    RECT rect = {};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    const LPARAM point = MAKELPARAM(rect.right - 4, (rect.top + rect.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(list, WM_LBUTTONUP, 0, point);
}

// The next group dialog clicks these groups and closes with the button.
void AnswerGroupDialog(std::vector<int> groups, int button)
{
    // The hook receives a CDialog, and the template check lets every dialog but the group
    // selection one pass untouched. Groups and button are captured by value because the hook runs
    // later, when a click on the page opens that dialog.
    CDialog::SetInitHook([groups, button](CDialog& dialog) {
        if (dialog.m_templateId != IDD_GROUP_SELECT) return;
        for (int group : groups) ClickGroup(GetDlgItem(dialog.m_hWnd, IDC_GROUP_LIST), group);
        Click(dialog.m_hWnd, button);
    });
}

// Member order matters: registry is declared before store, so the scratch key exists before the
// store is built and is torn down only after it.
class LinkedActionPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, store.Initialize());
        CGavelinData data;
        // Three groups with flags 1, 2 and 4, each named by its letter ('A' + i) and a suffix.
        for (int i = 0; i < 3; ++i) {
            CGroup group;
            UuidCreate(&group.GroupId);
            group.GroupFlag = 1u << i;
            group.GroupName = std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L"グループ";
            data.Groups.push_back(group);
        }
        ASSERT_EQ(S_OK, store.ImportAll(data));
    }

    ScratchRegistry registry;
    CGavelinRegistryDB store{kStoreVersion2015, [](CGavelinData&) { return S_OK; }};
};

}  // namespace

TEST_F(LinkedActionPage, ShowsTheMasksAsLettersAndReplacesARowsMaskFromTheGroupDialog)
{
    CGavelinConfigSheet sheet(L"", 0, {}, &store);
    // Bits 0, 2 and 25 are set; no group owns bit 25, yet the cell reads A,C,Z, so letters follow
    // bit positions rather than stored groups.
    sheet.Settings.LogonLinkedActionGroupPowerOn = 0x1 | 0x4 | (1u << 25);   // A, C and Z
    sheet.Settings.LogoffLinkedActionGroupPowerOff = 0;
    sheet.Settings.LogoffLinkedActionGroupSuspend = 0x2;
    sheet.Settings.LogoffLinkedActionGroupHibernate = 0x4;
    sheet.Settings.LogoffLinkedActionBySuspend = 0;
    ASSERT_TRUE(sheet.Create());
    // Index 2 selects the third page, and a property sheet creates a page's window only when that
    // page is shown, which is what gives the page an HWND.
    SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, 2, 0);
    HWND page = sheet.LinkedActionPage.m_hWnd;
    ASSERT_NE(nullptr, page);
    HWND logon = GetDlgItem(page, IDC_LOGON_ACTIONS);
    HWND logoff = GetDlgItem(page, IDC_LOGOFF_ACTIONS);
    EXPECT_EQ(L"電源オン", Cell(logon, 0, 0));
    EXPECT_EQ(L"A,C,Z", Cell(logon, 0, 1));
    EXPECT_EQ(L"電源オフ", Cell(logoff, 0, 0));
    EXPECT_EQ(L"", Cell(logoff, 0, 1));
    EXPECT_EQ(L"スリープ", Cell(logoff, 1, 0));
    EXPECT_EQ(L"B", Cell(logoff, 1, 1));
    EXPECT_EQ(L"休止状態", Cell(logoff, 2, 0));
    EXPECT_EQ(L"C", Cell(logoff, 2, 1));
    // With no row selected in either list, both set buttons start disabled.
    EXPECT_FALSE(IsEnabled(page, IDC_LOGON_GROUPS_SET));
    EXPECT_FALSE(IsEnabled(page, IDC_LOGOFF_GROUPS_SET));
    EXPECT_EQ(L"設定", ItemText(page, IDC_LOGON_GROUPS_SET));
    EXPECT_EQ(L"設定", ItemText(page, IDC_LOGOFF_GROUPS_SET));

    // The power-off row: groups A and C chosen in the dialog.
    ListView_SetItemState(logoff, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Selecting a logoff row enables only the logoff list's button.
    EXPECT_TRUE(IsEnabled(page, IDC_LOGOFF_GROUPS_SET));
    EXPECT_FALSE(IsEnabled(page, IDC_LOGON_GROUPS_SET));
    // Installed before the click, because the group dialog is opened and answered within that
    // click.
    AnswerGroupDialog({0, 2}, IDOK);
    Click(page, IDC_LOGOFF_GROUPS_SET);
    EXPECT_EQ(L"A,C", Cell(logoff, 0, 1));

    // The sleep row: its only group taken away, so the row is empty; Cancel on the hibernate row changes nothing.
    ListView_SetItemState(logoff, 0, 0, LVIS_SELECTED);
    ListView_SetItemState(logoff, 1, LVIS_SELECTED, LVIS_SELECTED);
    // Clicking index 1 toggles B off, which leaves the sleep row's mask at 0 and its cell empty.
    AnswerGroupDialog({1}, IDOK);
    Click(page, IDC_LOGOFF_GROUPS_SET);
    EXPECT_EQ(L"", Cell(logoff, 1, 1));
    ListView_SetItemState(logoff, 1, 0, LVIS_SELECTED);
    ListView_SetItemState(logoff, 2, LVIS_SELECTED, LVIS_SELECTED);
    AnswerGroupDialog({0}, IDCANCEL);
    Click(page, IDC_LOGOFF_GROUPS_SET);
    // Removed once no more group dialogs are expected, so later dialogs are not answered by it.
    CDialog::SetInitHook(nullptr);
    EXPECT_EQ(L"C", Cell(logoff, 2, 1));
    Click(page, IDC_LOGOFF_BY_SUSPEND);
    // Edits stay in the page until OK, so Settings still holds its starting value here.
    EXPECT_EQ(0x0u, sheet.Settings.LogoffLinkedActionGroupPowerOff);   // nothing before OK

    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(sheet.IsEnded());
    // OK writes every row back, the bit 25 that no group owns included, and the by-suspend click
    // turns 0 into 1.
    EXPECT_EQ(0x1u | 0x4u | (1u << 25), sheet.Settings.LogonLinkedActionGroupPowerOn);
    EXPECT_EQ(0x1u | 0x4u, sheet.Settings.LogoffLinkedActionGroupPowerOff);
    EXPECT_EQ(0x0u, sheet.Settings.LogoffLinkedActionGroupSuspend);
    EXPECT_EQ(0x4u, sheet.Settings.LogoffLinkedActionGroupHibernate);
    EXPECT_EQ(1u, sheet.Settings.LogoffLinkedActionBySuspend);
}

// There is no PSM_SETCURSEL here, so the page is never shown, and OK must leave its fields as they
// were, non-zero ones included.
TEST_F(LinkedActionPage, OkWithoutVisitingThePageLeavesItsFields)
{
    CGavelinConfigSheet sheet(L"", 0, {}, &store);
    sheet.Settings.LogoffLinkedActionGroupPowerOff = 0x5;
    sheet.Settings.SkipLogoffLinkedActionByLogoff = 1;
    const AppConfigValues before = sheet.Settings;
    ASSERT_TRUE(sheet.Create());
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(sheet.IsEnded());
    // The cast compares Settings as an AppConfigValues, the same type as the saved copy.
    EXPECT_EQ(before, static_cast<const AppConfigValues&>(sheet.Settings));
}
