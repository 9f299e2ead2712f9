#include "ui/Dialog.h"
#include "testing/DialogDriver.h"
#include "testing/DocumentedLastActivePopup.h"
#include "ui/GuiApp.h"
#include "UiTestResource.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace DialogDriver;

namespace {

// A dialog that fills its controls through the binding helpers and reads them back on OK.
class BindingDialog : public CDialog {
public:
    explicit BindingDialog(HWND parent = nullptr) : CDialog(IDD_BINDING_TEST, parent) {}

    std::wstring text;
    UINT number = 0;
    bool numberRead = false;
    int check = -1, radio = -1, comboIndex = -1, listIndex = -1, spin = -1;
    LPARAM comboData = 0, listData = 0;
    DWORD ip = 0;
    bool ipComplete = false;
    bool throwOnButton = false;

protected:
    BOOL OnInitDialog() override
    {
        SetItemText(IDC_TEST_EDIT, L"初期値");
        SetUpDownRange(IDC_TEST_SPIN, 0, 32);
        SetUpDownPos(IDC_TEST_SPIN, 24);
        CheckItem(IDC_TEST_CHECK, 2);
        CheckRadio(IDC_TEST_RADIO1, IDC_TEST_RADIO3, IDC_TEST_RADIO2);
        AddComboItem(IDC_TEST_COMBO, L"一", 11);
        AddComboItem(IDC_TEST_COMBO, L"二", 22);
        SetComboSelection(IDC_TEST_COMBO, 1);
        AddListItem(IDC_TEST_LIST, L"甲", 33);
        AddListItem(IDC_TEST_LIST, L"乙", 44);
        SetIpAddress(IDC_TEST_IP, 0xC0A80101);
        return TRUE;
    }
    bool OnCommand(UINT id, UINT code, HWND control) override
    {
        if (id == IDC_TEST_BUTTON && throwOnButton) throw std::runtime_error("fault in a handler");
        return CDialog::OnCommand(id, code, control);
    }
    void OnOK() override
    {
        text = GetItemText(IDC_TEST_EDIT);
        numberRead = GetItemUInt(IDC_TEST_NUMBER, number);
        check = GetItemCheck(IDC_TEST_CHECK);
        radio = GetCheckedRadio(IDC_TEST_RADIO1, IDC_TEST_RADIO3);
        comboIndex = GetComboSelection(IDC_TEST_COMBO);
        comboData = comboIndex >= 0 ? GetComboItemData(IDC_TEST_COMBO, comboIndex) : 0;
        listIndex = GetListSelection(IDC_TEST_LIST);
        listData = listIndex >= 0 ? GetListItemData(IDC_TEST_LIST, listIndex) : 0;
        ipComplete = GetIpAddress(IDC_TEST_IP, ip);
        spin = GetUpDownPos(IDC_TEST_SPIN);
        CDialog::OnOK();
    }
};

const wchar_t kOwnerClass[] = L"GavelinUiTestOwner";

class OwnerWindow : public CWindow {
public:
    OwnerWindow()
    {
        RegisterClass(kOwnerClass, 0, LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        RECT rect = {0, 0, 300, 200};
        Create(kOwnerClass, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, rect, nullptr, 0);
    }
};

}  // namespace

TEST(Dialog, BindingHelpersFillAndReadEveryKindOfControl)
{
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"初期値", ItemText(hwnd, IDC_TEST_EDIT));
    EXPECT_EQ(L"24", ItemText(hwnd, IDC_TEST_NUMBER));  // the up-down sets its buddy

    Clear(hwnd, IDC_TEST_EDIT);
    TypeInto(hwnd, IDC_TEST_EDIT, L"新しい値");
    Click(hwnd, IDC_TEST_RADIO3);
    SelectComboItem(hwnd, IDC_TEST_COMBO, 0);
    SendMessageW(Item(hwnd, IDC_TEST_LIST), LB_SETCURSEL, 1, 0);
    Click(hwnd, IDOK);

    EXPECT_EQ(nullptr, dialog.m_hWnd);  // a modeless dialog is gone after OK
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(L"新しい値", dialog.text);
    EXPECT_TRUE(dialog.numberRead);
    EXPECT_EQ(24u, dialog.number);
    EXPECT_EQ(2, dialog.check);
    EXPECT_EQ(IDC_TEST_RADIO3, dialog.radio);
    EXPECT_EQ(0, dialog.comboIndex);
    EXPECT_EQ(11, dialog.comboData);
    EXPECT_EQ(1, dialog.listIndex);
    EXPECT_EQ(44, dialog.listData);
    EXPECT_TRUE(dialog.ipComplete);
    EXPECT_EQ(0xC0A80101u, dialog.ip);
    EXPECT_EQ(24, dialog.spin);
}

TEST(Dialog, ANumberEditWithoutANumberLeavesTheValue)
{
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    Clear(dialog.m_hWnd, IDC_TEST_NUMBER);
    dialog.number = 99;
    Click(dialog.m_hWnd, IDOK);
    EXPECT_FALSE(dialog.numberRead);
    EXPECT_EQ(99u, dialog.number);
}

TEST(Dialog, ModalRunsItsOwnLoopWithTheOwnerDisabledAndTheApplicationsFilters)
{
    CGuiApp app;
    OwnerWindow owner;
    app.m_mainWindow = owner.m_hWnd;
    struct Filter : CMessageFilter {
        int seen = 0;
        bool PreTranslateMessage(MSG& message) override
        {
            if (message.message == WM_APP + 7) ++seen;
            return false;
        }
    } filter;
    CMessageLoop::ForThread().AddFilter(&filter);

    BindingDialog dialog(owner.m_hWnd);
    bool ownerEnabledWhileOpen = true;
    HWND dialogOwner = nullptr;
    INT_PTR result = RunModal(dialog, [&](HWND hwnd) {
        ownerEnabledWhileOpen = IsWindowEnabled(owner.m_hWnd) != FALSE;
        dialogOwner = GetWindow(hwnd, GW_OWNER);
        PostMessageW(owner.m_hWnd, WM_APP + 7, 0, 0);
        PostMessageW(Item(hwnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    CMessageLoop::ForThread().RemoveFilter(&filter);

    EXPECT_EQ(IDCANCEL, result);
    EXPECT_FALSE(ownerEnabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
    EXPECT_EQ(owner.m_hWnd, dialogOwner);
    EXPECT_EQ(1, filter.seen);
    EXPECT_EQ(nullptr, dialog.m_hWnd);
}

TEST(Dialog, WithoutParentADialogIsOwnedByTheMainWindowsLastActivePopup)
{
    CGuiApp app;
    OwnerWindow owner;
    app.m_mainWindow = owner.m_hWnd;

    BindingDialog first;  // no parent: owned by the main window
    ASSERT_TRUE(first.Create());
    EXPECT_EQ(owner.m_hWnd, GetWindow(first.m_hWnd, GW_OWNER));
    SetActiveWindow(first.m_hWnd);

    BindingDialog second;  // no parent, a popup of the main window open and active: owned by that popup
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(first.m_hWnd, GetWindow(second.m_hWnd, GW_OWNER));

    app.m_mainWindow = nullptr;
    BindingDialog third;  // no main window: no owner
    ASSERT_TRUE(third.Create());
    EXPECT_EQ(nullptr, GetWindow(third.m_hWnd, GW_OWNER));
}

TEST(Dialog, MessageBoxesAreTitledWithTheApplicationsNameAndOwnedByTheDialog)
{
    MessageBoxRecorder boxes;
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(IDOK, AppMessageBox(dialog.m_hWnd, 2000, MB_OK | MB_ICONWARNING));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"入力を確認してください。", boxes.boxes[0].text);
    EXPECT_EQ(L"Gavelin", boxes.boxes[0].title);
    EXPECT_EQ(dialog.m_hWnd, boxes.boxes[0].owner);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), boxes.boxes[0].type);
}

TEST(Dialog, AFaultInAHandlerEndsTheDialogInsteadOfTheProgram)
{
    BindingDialog dialog;
    dialog.throwOnButton = true;
    INT_PTR result = RunModal(dialog, [](HWND hwnd) { PostMessageW(Item(hwnd, IDC_TEST_BUTTON), BM_CLICK, 0, 0); });
    EXPECT_EQ(-1, result);
}

TEST(Dialog, AMissingTemplateGivesMinusOne)
{
    CDialog dialog(4242);
    EXPECT_EQ(-1, dialog.DoModal());
    EXPECT_FALSE(dialog.Create());
}

namespace {

// A dialog whose initialisation raises a box, and may end the dialog there.
class InitBoxDialog : public CDialog {
public:
    InitBoxDialog(UINT templateId, HWND parent, bool endInInit)
        : CDialog(templateId, parent), m_endInInit(endInInit)
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        ShowMessage(2000);
        if (m_endInInit) EndDialog(IDCANCEL);
        return TRUE;
    }

private:
    bool m_endInInit;
};

}  // namespace

// As the platform's dialog boxes do, the owner takes no input from before the dialog's initialisation on: a box raised
// there finds nothing usable behind it. Every way out gives the owner back, with the keyboard focus where it was when
// no dialog was made.
TEST(Dialog, TheOwnerIsDisabledBeforeTheInitialisationAndGivenBackOnEveryWayOut)
{
    const struct {
        const char* way;
        UINT templateId;
        bool endInInit;
        INT_PTR result;
        size_t boxes;
        bool focusStays;  // no window was made to take the focus
    } cases[] = {
        {"closed from its loop", IDD_CLASSIC_TEST, false, IDOK, 1, false},
        {"ended in its initialisation", IDD_CLASSIC_TEST, true, IDCANCEL, 1, false},
        {"a template that is missing", 4242, false, -1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        OwnerWindow owner;
        HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner.m_hWnd, nullptr,
                                    nullptr, nullptr);
        SetForegroundWindow(owner.m_hWnd);
        SetFocus(edit);
        ASSERT_EQ(edit, GetFocus());
        std::vector<bool> ownerEnabledUnderBox;
        MessageBoxHandler previous = SetMessageBoxHandler([&](HWND, const std::wstring&, const std::wstring&, UINT) {
            ownerEnabledUnderBox.push_back(IsWindowEnabled(owner.m_hWnd) != FALSE);
            return IDOK;
        });
        InitBoxDialog dialog(c.templateId, owner.m_hWnd, c.endInInit);
        const INT_PTR result = RunModal(dialog, [](HWND hwnd) { PostMessageW(Item(hwnd, IDOK), BM_CLICK, 0, 0); });
        SetMessageBoxHandler(std::move(previous));
        PumpPending();  // the drive of a dialog that ended before its loop
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(std::vector<bool>(c.boxes, false), ownerEnabledUnderBox) << "the box found the owner enabled";
        EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
        if (c.focusStays) {
            EXPECT_EQ(edit, GetFocus()) << "the focus was lost";
        }
    }
}

// A box raised by an answer goes to the window the user works in when the answer comes: the top-level window of the
// one that asked, or the modal dialog open over it, however deep.
TEST(Dialog, ABoxRaisedByAnAnswerBelongsToTheWindowTheUserWorksIn)
{
    OwnerWindow frame;
    HWND view = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame.m_hWnd, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(frame.m_hWnd, GetAnswerBoxOwner(view)) << "nothing open over the frame";

    BindingDialog dialog(frame.m_hWnd);
    BindingDialog inner;
    HWND dialogWindow = nullptr, innerWindow = nullptr, underDialog = nullptr, underInner = nullptr;
    RunModal(dialog, [&](HWND hwnd) {
        dialogWindow = hwnd;
        underDialog = GetAnswerBoxOwner(view);
        inner.m_parent = hwnd;
        RunModal(inner, [&](HWND innerHwnd) {
            innerWindow = innerHwnd;
            underInner = GetAnswerBoxOwner(view);
            PostMessageW(Item(innerHwnd, IDCANCEL), BM_CLICK, 0, 0);
        });
        PostMessageW(Item(hwnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(dialogWindow, underDialog) << "a dialog open over the frame";
    EXPECT_EQ(innerWindow, underInner) << "a dialog open over that dialog";
    EXPECT_EQ(frame.m_hWnd, GetAnswerBoxOwner(view)) << "the dialogs have closed";
}

// The same with the ownership the program makes: the host sheet is owned by the main window and the module's dialogs
// open over the sheet. The platform keeps the last active popup only on the unowned main window (an owned window
// answers itself), so that is the window to ask, and its answer counts only when it stands over the window the answer
// belongs to.
TEST(Dialog, ABoxRaisedByAnAnswerInAnOwnedWindowBelongsToTheDialogOverIt)
{
    DocumentedLastActivePopup documented;
    OwnerWindow frame;
    HWND view = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame.m_hWnd, nullptr,
                                nullptr, nullptr);
    struct Answer {
        std::string when;
        HWND expected;
        HWND owner;
    };
    std::vector<Answer> answers;
    auto ask = [&answers](const char* when, HWND window, HWND expected) {
        answers.push_back({when, expected, GetAnswerBoxOwner(window)});
    };
    BindingDialog sheet(view);
    BindingDialog over, inner;
    HWND sheetOwner = nullptr;
    RunModal(sheet, [&](HWND sheetHwnd) {
        sheetOwner = GetWindow(sheetHwnd, GW_OWNER);
        HWND page = Item(sheetHwnd, IDC_TEST_EDIT);
        ask("nothing open over the sheet", page, sheetHwnd);
        ask("the main window's view under the sheet", view, sheetHwnd);
        over.m_parent = page;
        RunModal(over, [&](HWND overHwnd) {
            ask("a dialog open over the sheet", page, overHwnd);
            ask("the main window's view under both", view, overHwnd);
            inner.m_parent = overHwnd;
            RunModal(inner, [&](HWND innerHwnd) {
                ask("a dialog open over that dialog", page, innerHwnd);
                PostMessageW(Item(innerHwnd, IDCANCEL), BM_CLICK, 0, 0);
            });
            // Active last: a window of the main window's beside the sheet, not over it.
            RECT rect = {0, 0, 100, 100};
            CWindow beside;
            beside.Create(kOwnerClass, L"beside", WS_POPUP | WS_VISIBLE, 0, rect, frame.m_hWnd, 0);
            SetActiveWindow(beside.m_hWnd);
            ask("a window beside the sheet active last", page, sheetHwnd);
            beside.DestroyWindow();
            PostMessageW(Item(overHwnd, IDCANCEL), BM_CLICK, 0, 0);
        });
        PostMessageW(Item(sheetHwnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    ASSERT_EQ(frame.m_hWnd, sheetOwner) << "the sheet's owner";
    ASSERT_EQ(6u, answers.size());
    for (const Answer& answer : answers) EXPECT_EQ(answer.expected, answer.owner) << answer.when;
}
