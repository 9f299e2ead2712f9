#include "ui/MessageLoop.h"
#include "ui/PropertySheet.h"
#include "UiTestResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

class Page : public CPropertyPage {
public:
    Page(UINT id, std::string name) : CPropertyPage(id), m_name(std::move(name)) {}
    bool refuseApply = false;
    std::wstring fontFace;

protected:
    BOOL OnInitDialog() override
    {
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
    CPropertySheet sheet(2001, nullptr, L"MS UI Gothic", 9);
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(L"MS UI Gothic", one.fontFace);
    SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, 1, 0);
    EXPECT_EQ(L"MS UI Gothic", two.fontFace);  // the second template names Tahoma
    EXPECT_FALSE(sheet.IsEnded());
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(sheet.IsEnded());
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
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_FALSE(sheet.IsEnded());
    one.refuseApply = false;
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_TRUE(sheet.IsEnded());
}

TEST(PropertySheet, ModalRunEndsWithOkOrCancel)
{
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
                if (message.hwnd || message.message != WM_APP + 77) return false;
                PostMessageW(sheet, PSM_PRESSBUTTON, button, 0);
                return true;
            }
        } presser;
        presser.button = button;
        CMessageLoop::ForThread().AddFilter(&presser);
        CDialog::SetInitHook([&](CDialog& page) {
            presser.sheet = GetParent(page.m_hWnd);
            PostThreadMessageW(GetCurrentThreadId(), WM_APP + 77, 0, 0);
        });
        INT_PTR result = sheet.DoModal();
        CDialog::SetInitHook(nullptr);
        CMessageLoop::ForThread().RemoveFilter(&presser);
        EXPECT_EQ(button == PSBTN_OK ? IDOK : IDCANCEL, result);
        EXPECT_EQ(nullptr, sheet.m_hWnd);
    }
}

TEST(PropertySheet, AWizardGoesNextAndBackAndAPageCanHoldItOrFinishIt)
{
    struct WizardPage : Page {
        using Page::Page;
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

    SendMessageW(sheet.m_hWnd, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
    two.finish = FALSE;
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    EXPECT_FALSE(sheet.IsEnded());
    two.finish = TRUE;
    SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    EXPECT_TRUE(sheet.IsEnded());
    EXPECT_EQ(2, two.finishes);
}
