/*
 * Tests the property sheet wrapper and its pages. A sheet is built from page objects, and it can
 * be created modeless or run modally. It gives every page one font and routes the OK, Cancel,
 * Apply and wizard buttons to page overrides, which can hold the sheet open. Page overrides record
 * into a shared event list, so tests can check the order of init, activation, leaving and apply.
 * Other tests cover bound field tables, wizard button state, cancel queries and header texts. They
 * also check that boxes and dialogs opened from a page belong to the sheet, and that a modal
 * sheet's owner is disabled early. Buttons are pressed by sending sheet messages, and some tests
 * use the dialog init hook to act once a page exists.
 */
#include "ui/GuiApp.h"
#include "ui/MessageLoop.h"
#include "ui/PropertySheet.h"
#include "testing/DialogDriver.h"
#include "UiTestResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by every Page across tests. Tests that check the order clear it first.
std::vector<std::string> g_events;

class Page : public CPropertyPage {
public:
    Page(UINT id, std::string name) : CPropertyPage(id), m_name(std::move(name)) {}
    bool refuseApply = false;
    std::wstring fontFace;

protected:
    BOOL OnInitDialog() override
    {
        // Reads the font the dialog manager gave the page, so a test can see whether the sheet's
        // font replaced the template's font.
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
        LOGFONTW logFont = {};
        if (font && GetObjectW(font, sizeof(logFont), &logFont)) fontFace = logFont.lfFaceName;
        g_events.push_back(m_name + " init");
        return TRUE;
    }
    BOOL OnSetActive() override
    {
        g_events.push_back(m_name + " active");
        return TRUE;
    }
    BOOL OnKillActive() override
    {
        g_events.push_back(m_name + " leave");
        return TRUE;
    }
    BOOL OnApply() override
    {
        g_events.push_back(m_name + " apply");
        // A FALSE answer keeps the sheet open, as the refusal tests show.
        return !refuseApply;
    }

private:
    std::string m_name;
};

}  // namespace

TEST(PropertySheet, PagesTakeTheSheetsFontAndOkAppliesEveryCreatedPage)
{
    g_events.clear();
    Page one(IDD_PAGE_ONE, "one"), two(IDD_PAGE_TWO, "two");
    // The last two arguments give every page one face and point size, overriding the font each
    // page template names.
    CPropertySheet sheet(2001, nullptr, L"MS UI Gothic", 9);
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(L"MS UI Gothic", one.fontFace);
    // The second page is initialised only when it is selected here. That is why "two init" follows
    // "one leave" in the event list.
    SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, 1, 0);
    EXPECT_EQ(L"MS UI Gothic", two.fontFace);  // the second template names Tahoma
    EXPECT_FALSE(sheet.IsEnded());
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(sheet.IsEnded());
    // OK first leaves the current page, then applies every created page in page order.
    EXPECT_EQ((std::vector<std::string>{"one init", "one active", "one leave", "two init", "two active", "two leave",
                                        "one apply", "two apply"}),
              g_events);
}

TEST(PropertySheet, WithoutAFontEachPageKeepsItsTemplatesFont)
{
    Page two(IDD_PAGE_TWO, "two");
    CPropertySheet sheet(2001, nullptr);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(L"Tahoma", two.fontFace);
}

TEST(PropertySheet, APageThatRefusesToApplyKeepsTheSheetOpen)
{
    g_events.clear();
    Page one(IDD_PAGE_ONE, "one");
    one.refuseApply = true;
    CPropertySheet sheet(2001, nullptr);
    sheet.AddPage(&one);
    ASSERT_TRUE(sheet.Create());
    // With its only page refusing apply, OK leaves the sheet open. Cancel ends it afterwards.
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_FALSE(sheet.IsEnded());
    one.refuseApply = false;
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_TRUE(sheet.IsEnded());
}

TEST(PropertySheet, ModalRunEndsWithOkOrCancel)
{
    // Each pass builds a fresh sheet and runs it modally. The pressed button must come back as
    // IDOK or IDCANCEL.
    for (int button : {PSBTN_OK, PSBTN_CANCEL}) {
        Page one(IDD_PAGE_ONE, "one");
        CPropertySheet sheet(2001, nullptr);
        sheet.AddPage(&one);
        // Once the loop runs, a thread message asks the filter below to press the button.
        struct Presser : CMessageFilter {
            HWND sheet = nullptr;
            int button = 0;
            bool PreTranslateMessage(MSG& message) override
            {
                // Only the thread message, which has a null hwnd, with the agreed id is taken;
                // everything else goes on through the loop. The press is posted rather than sent,
                // so it runs later inside the modal loop and not inside the filter.
                if (message.hwnd || message.message != WM_APP + 77) return false;
                PostMessageW(sheet, PSM_PRESSBUTTON, button, 0);
                return true;
            }
        } presser;
        presser.button = button;
        CMessageLoop::ForThread().AddFilter(&presser);
        // The hook runs as a page is initialised, and that page's parent is the sheet the presser
        // must target. Posting to the thread defers the press until the modal loop is pumping.
        CDialog::SetInitHook([&](CDialog& page) {
            presser.sheet = GetParent(page.m_hWnd);
            PostThreadMessageW(GetCurrentThreadId(), WM_APP + 77, 0, 0);
        });
        INT_PTR result = sheet.DoModal();
        // The hook and the filter are removed after every run, so later passes and tests do not
        // inherit them.
        CDialog::SetInitHook(nullptr);
        CMessageLoop::ForThread().RemoveFilter(&presser);
        EXPECT_EQ(button == PSBTN_OK ? IDOK : IDCANCEL, result);
        // Once DoModal returns, the sheet window is gone and the wrapper's handle is cleared.
        EXPECT_EQ(nullptr, sheet.m_hWnd);
    }
}

TEST(PropertySheet, AWizardGoesNextAndBackAndAPageCanHoldItOrFinishIt)
{
    struct WizardPage : Page {
        using Page::Page;
        // This is the value OnWizardNext answers. 0 lets the wizard move to the following page.
        LRESULT next = 0;
        BOOL finish = TRUE;
        int finishes = 0;
        LRESULT OnWizardNext() override { return next; }
        BOOL OnWizardFinish() override
        {
            ++finishes;
            return finish;
        }
    };
    WizardPage one(IDD_PAGE_ONE, "one"), two(IDD_PAGE_TWO, "two");
    CPropertySheet sheet(2001, nullptr);
    sheet.SetWizardMode();
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create());
    auto current = [&] { return reinterpret_cast<HWND>(SendMessageW(sheet.m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)); };
    EXPECT_EQ(one.m_hWnd, current());

    one.next = -1;  // an input check failed: the wizard stays
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
    EXPECT_EQ(one.m_hWnd, current());
    one.next = 0;
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
    EXPECT_EQ(two.m_hWnd, current());
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_BACK, 0);
    EXPECT_EQ(one.m_hWnd, current());
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_NEXT, 0);

    // Finish is enabled with the sheet message so that the presses below reach the page's
    // OnWizardFinish.
    SendMessageW(sheet.m_hWnd, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
    two.finish = FALSE;
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    EXPECT_FALSE(sheet.IsEnded());
    two.finish = TRUE;
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    EXPECT_TRUE(sheet.IsEnded());
    // Both Finish presses reached the page: the refused one and the accepted one.
    EXPECT_EQ(2, two.finishes);
}

namespace {

// Asks the sheet which page window is current.
HWND CurrentPage(const CPropertySheet& sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet.m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
}

struct PageRecord {
    std::wstring name;
    BOOL enabled = FALSE;
};

class FieldPage : public CPropertyPage {
public:
    // The field table is bound to a record that outlives the page. The tests show the fields
    // loading from it and being stored back into it.
    FieldPage(UINT id, FieldTable<PageRecord> fields, PageRecord& record) : CPropertyPage(id)
    {
        BindFields(std::move(fields), record);
    }
};

}  // namespace

TEST(PropertySheet, APageThatRefusesOkBringsTheSheetToItsPage)
{
    for (bool refuse : {true, false}) {
        g_events.clear();
        Page one(IDD_PAGE_ONE, "one"), two(IDD_PAGE_TWO, "two");
        CPropertySheet sheet(2001, nullptr);
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        ASSERT_TRUE(sheet.Create());
        SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, 1, 0);
        ASSERT_EQ(two.m_hWnd, CurrentPage(sheet));
        // The refusing page is the first page while the second one is current, so a refusal must
        // bring the sheet back to the first page.
        one.refuseApply = refuse;
        SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
        EXPECT_EQ(!refuse, sheet.IsEnded()) << refuse;
        if (refuse) {
            EXPECT_EQ(one.m_hWnd, CurrentPage(sheet));
        }
    }
}

TEST(PropertySheet, BoundFieldsLoadWhenShownAreCheckedOnLeavingAndStoredOnOk)
{
    using namespace DialogDriver;
    MessageBoxRecorder boxes;
    // The name is loaded when the page is shown. The test checks that it is written back only on
    // OK.
    PageRecord record{L"旧", FALSE};
    const auto hasText = [](const std::wstring& text) { return !text.empty(); };
    // The name field carries a check that fails on empty text. The failure is reported with that
    // string resource in a message box.
    FieldPage one(IDD_PAGE_ONE, {TextField(IDC_PAGE_EDIT, &PageRecord::name).Check(hasText, IDS_TEST_NAME_MISSING)},
                  record);
    FieldPage two(IDD_PAGE_TWO, {CheckField(IDC_TEST_CHECK, &PageRecord::enabled)}, record);
    CPropertySheet sheet(2001, nullptr);
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(L"旧", ItemText(one.m_hWnd, IDC_PAGE_EDIT));
    // The second page has no window until it is selected, so its field is not loaded yet.
    EXPECT_EQ(nullptr, two.m_hWnd);  // not shown yet
    EXPECT_FALSE(one.IsModified());

    TypeInto(one.m_hWnd, IDC_PAGE_OTHER, L"メモ");  // no field of the table
    EXPECT_FALSE(one.IsModified());
    // Clearing the bound edit marks the page modified, which the typing into the unbound control
    // did not.
    Clear(one.m_hWnd, IDC_PAGE_EDIT);
    EXPECT_TRUE(one.IsModified());

    // Leaving page one with an empty name fails its check. One box comes up, and the selection
    // stays on page one.
    SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, 1, 0);
    EXPECT_EQ(one.m_hWnd, CurrentPage(sheet));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"名前を入力してください。", boxes.boxes[0].text);
    TypeInto(one.m_hWnd, IDC_PAGE_EDIT, L"新");
    SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, 1, 0);
    ASSERT_EQ(two.m_hWnd, CurrentPage(sheet));
    // The check box shows the record's FALSE when page two is first shown.
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(two.m_hWnd, IDC_TEST_CHECK, BM_GETCHECK, 0, 0));
    Click(two.m_hWnd, IDC_TEST_CHECK);
    EXPECT_TRUE(two.IsModified());
    EXPECT_EQ(L"旧", record.name);  // nothing before OK

    // OK stores the fields of both pages. The box count stays at one because the name now passes
    // its check.
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(sheet.IsEnded());
    EXPECT_EQ(L"新", record.name);
    EXPECT_TRUE(record.enabled);
    EXPECT_EQ(1u, boxes.boxes.size());
}

TEST(PropertySheet, CancelStoresNoField)
{
    PageRecord record{L"旧", FALSE};
    FieldPage one(IDD_PAGE_ONE, {TextField(IDC_PAGE_EDIT, &PageRecord::name)}, record);
    CPropertySheet sheet(2001, nullptr);
    sheet.AddPage(&one);
    ASSERT_TRUE(sheet.Create());
    DialogDriver::TypeInto(one.m_hWnd, IDC_PAGE_EDIT, L"新");
    // Cancel ends the sheet without storing anything, so the record keeps the name that was
    // loaded.
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_TRUE(sheet.IsEnded());
    EXPECT_EQ(L"旧", record.name);
}

namespace {

class CancelPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;
    bool allowCancel = true;
    int queries = 0;
    BOOL OnQueryCancel() override
    {
        ++queries;
        return allowCancel;
    }
};

constexpr int kBack = 0x3023, kNext = 0x3024, kFinish = 0x3025;

// Reads whether the sheet's child with the given id is enabled.
bool Enabled(HWND sheet, int id)
{
    return IsWindowEnabled(GetDlgItem(sheet, id)) != FALSE;
}

}  // namespace

TEST(PropertySheet, WizardButtonsAreShownAndEnabledByThePage)
{
    CancelPage one(IDD_PAGE_ONE), two(IDD_PAGE_TWO);
    CPropertySheet sheet(2001, nullptr);
    sheet.SetWizardMode();
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create());
    HWND hwnd = sheet.m_hWnd;

    // Back is disabled because only Next was named.
    one.SetWizardButtons(PSWIZB_NEXT);
    EXPECT_FALSE(Enabled(hwnd, kBack));
    EXPECT_TRUE(Enabled(hwnd, kNext));
    // Next and Cancel off while a run goes on, then Next on again: Cancel stays as it was.
    one.EnableWizardButtons(PSWIZB_NEXT | PSWIZB_CANCEL, 0);
    EXPECT_FALSE(Enabled(hwnd, kNext));
    EXPECT_FALSE(Enabled(hwnd, IDCANCEL));
    // The first argument is a mask and the second a state. Only buttons in the mask change, so
    // turning Next on leaves Cancel disabled.
    one.EnableWizardButtons(PSWIZB_NEXT, PSWIZB_NEXT);
    EXPECT_TRUE(Enabled(hwnd, kNext));
    EXPECT_FALSE(Enabled(hwnd, IDCANCEL));
    // Both buttons are named in the mask and in the state, so both come back on.
    one.EnableWizardButtons(PSWIZB_CANCEL | PSWIZB_BACK, PSWIZB_CANCEL | PSWIZB_BACK);
    EXPECT_TRUE(Enabled(hwnd, IDCANCEL));
    EXPECT_TRUE(Enabled(hwnd, kBack));

    // Naming Finish shows it as well as enabling it.
    one.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kFinish)));
    EXPECT_TRUE(Enabled(hwnd, kFinish));
}

TEST(PropertySheet, AWizardAsksItsPageBeforeCancelling)
{
    CancelPage one(IDD_PAGE_ONE);
    CPropertySheet sheet(2001, nullptr);
    sheet.SetWizardMode();
    sheet.AddPage(&one);
    ASSERT_TRUE(sheet.Create());
    one.allowCancel = false;
    // Every Cancel press in wizard mode asks OnQueryCancel. A FALSE answer keeps the wizard open.
    one.PressButton(PSBTN_CANCEL);
    EXPECT_FALSE(sheet.IsEnded());
    EXPECT_EQ(1, one.queries);
    one.allowCancel = true;
    one.PressButton(PSBTN_CANCEL);
    EXPECT_TRUE(sheet.IsEnded());
    EXPECT_EQ(2, one.queries);
}

TEST(PropertySheet, CancelToCloseTurnsAWizardsCancelIntoItsCloseButton)
{
    CancelPage one(IDD_PAGE_ONE);
    CPropertySheet sheet(2001, nullptr);
    sheet.SetWizardMode();
    sheet.AddPage(&one);
    ASSERT_TRUE(sheet.Create());
    // The wizard's Cancel takes the text of this string resource and stays enabled. Pressing it
    // still ends the sheet.
    one.CancelToClose(2001);
    EXPECT_EQ(L"設定", DialogDriver::ItemText(sheet.m_hWnd, IDCANCEL));
    EXPECT_TRUE(Enabled(sheet.m_hWnd, IDCANCEL));
    one.PressButton(PSBTN_CANCEL);
    EXPECT_TRUE(sheet.IsEnded());

    // A tabbed sheet: its OK closes, Cancel has nothing left to do.
    CancelPage page(IDD_PAGE_ONE);
    CPropertySheet tabbed(2001, nullptr);
    tabbed.AddPage(&page);
    ASSERT_TRUE(tabbed.Create());
    page.CancelToClose(2001);
    // In a tabbed sheet the same call disables Cancel instead.
    EXPECT_FALSE(Enabled(tabbed.m_hWnd, IDCANCEL));
}

TEST(PropertySheet, APagesHeaderTextsComeWithItsPage)
{
    CPropertyPage titled(IDD_PAGE_ONE), plain(IDD_PAGE_TWO);
    titled.SetHeader(2001, 2000);
    // BuildPage fills the PROPSHEETPAGEW that the sheet uses. The plain page shows that the header
    // flags are set only for a page that called SetHeader.
    PROPSHEETPAGEW page = titled.BuildPage(L"", 0);
    EXPECT_EQ(static_cast<DWORD>(PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE),
              page.dwFlags & (PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE));
    EXPECT_STREQ(L"設定", page.pszHeaderTitle);
    EXPECT_STREQ(L"入力を確認してください。", page.pszHeaderSubTitle);
    EXPECT_EQ(0u, plain.BuildPage(L"", 0).dwFlags & (PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE));
}

namespace {

class BoxPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;
    using CDialog::ShowMessage;
};

}  // namespace

// A page is a child of its sheet: a box or dialog owned by the page would leave the sheet enabled, clickable and able
// to come up in front of the box.
TEST(PropertySheet, WhatAPageOpensBelongsToItsSheetAndHoldsItWhileOpen)
{
    using namespace DialogDriver;
    BoxPage page(IDD_PAGE_ONE);
    CPropertySheet sheet(2001, nullptr);
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    {
        MessageBoxRecorder boxes;
        page.ShowMessage(2000);
        // A box raised for one of the page's controls also ends up owned by the sheet.
        AppMessageBox(Item(page.m_hWnd, IDC_PAGE_EDIT), 2000, MB_OK);
        ASSERT_EQ(2u, boxes.boxes.size());
        EXPECT_EQ(sheet.m_hWnd, boxes.boxes[0].owner) << "the page's own box";
        EXPECT_EQ(sheet.m_hWnd, boxes.boxes[1].owner) << "a box of one of its controls";
    }
    // The dialog names the page as its parent. Yet its owner becomes the sheet, which stays
    // disabled while the dialog runs.
    CDialog opened(IDD_CLASSIC_TEST, page.m_hWnd);
    HWND owner = nullptr;
    bool sheetEnabled = true;
    EXPECT_EQ(IDOK, RunModal(opened, [&](HWND dialog) {
                  owner = GetWindow(dialog, GW_OWNER);
                  sheetEnabled = IsWindowEnabled(sheet.m_hWnd) != FALSE;
                  Click(dialog, IDOK);
              }));
    EXPECT_EQ(sheet.m_hWnd, owner);
    EXPECT_FALSE(sheetEnabled) << "the sheet took input behind the dialog";
    // The sheet and the page are both enabled again once the dialog closes.
    EXPECT_TRUE(IsWindowEnabled(sheet.m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(page.m_hWnd));
}

namespace {

class InitBoxPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;

protected:
    BOOL OnInitDialog() override
    {
        ShowMessage(2000);
        return TRUE;
    }
};

}  // namespace

// The first page is initialised inside the sheet's creation: its owner is disabled before, so a box raised there
// finds nothing usable behind it; the owner is given back when the sheet ends.
TEST(PropertySheet, AModalSheetsOwnerIsDisabledBeforeItsFirstPageIsInitialised)
{
    // A visible top-level window to own the modal sheet.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    std::vector<bool> ownerEnabledUnderBox;
    // The handler stands in for the message box and records whether the owner was enabled when the
    // box came up. The previous handler is restored afterwards.
    MessageBoxHandler previous = SetMessageBoxHandler([&](HWND, const std::wstring&, const std::wstring&, UINT) {
        ownerEnabledUnderBox.push_back(IsWindowEnabled(owner) != FALSE);
        return IDOK;
    });
    // Each page init posts Cancel to the sheet, so the modal run ends by itself once its loop
    // starts.
    CDialog::SetInitHook(
        [](CDialog& page) { PostMessageW(GetParent(page.m_hWnd), PSM_PRESSBUTTON, PSBTN_CANCEL, 0); });
    InitBoxPage page(IDD_PAGE_ONE);
    CPropertySheet sheet(2001, owner);
    sheet.AddPage(&page);
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    CDialog::SetInitHook(nullptr);
    SetMessageBoxHandler(std::move(previous));
    // Exactly one box came up, from the page's OnInitDialog, and by then the owner was already
    // disabled.
    EXPECT_EQ(std::vector<bool>{false}, ownerEnabledUnderBox) << "the box found the sheet's owner enabled";
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}
