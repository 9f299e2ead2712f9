#include "testing/GuiDriver.h"

#include "fakegui/FakeGuiResource.h"
#include "base/Text.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::wstring>>;

std::wstring Beside(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

// What a driver step that must fail says; empty when it did not fail.
template <typename Step>
std::wstring FailureOf(Step step)
{
    try {
        step();
    } catch (const GuiDriver::Failure& failure) {
        return FromUtf8(failure.what());
    }
    return std::wstring();
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// The stand-in program with its main window; ended through its exit command.
class FakeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, program.Start(Beside(L"FakeGui.exe"), L""));
        main = program.WaitForMainWindow(60000);
        ASSERT_NE(nullptr, main);
        list = GuiDriver::FindControl(main, 59648);
        ASSERT_NE(nullptr, list);
    }

    void TearDown() override
    {
        if (!main) return;
        EXPECT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_EXIT));
        DWORD exitCode = 99;
        EXPECT_TRUE(program.WaitForExit(60000, exitCode));
        EXPECT_EQ(0u, exitCode);
    }

    // The row the last command added to the main list: what the dialog, sheet, wizard or box ended with.
    std::vector<std::wstring> LastRow() const
    {
        Rows rows = GuiDriver::ReadList(list, 2);
        return rows.empty() ? std::vector<std::wstring>() : rows.back();
    }

    GuiDriver::Program program;
    HWND main = nullptr;
    HWND list = nullptr;
};

}  // namespace

TEST_F(FakeProgram, FindsTheProgramsMainWindowReadsTreeAndListAndSendsCommands)
{
    HWND tree = GuiDriver::FindControl(main, 1045);
    ASSERT_NE(nullptr, tree);
    std::vector<GuiDriver::TreeNode> nodes = GuiDriver::ReadTree(tree);
    ASSERT_EQ(4u, nodes.size());
    const GuiDriver::TreeNode expected[] = {{0, L"すべてのホスト"}, {0, L"フォルダ"}, {1, L"東京"}, {1, L"大阪"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].depth, nodes[i].depth) << i;
        EXPECT_EQ(expected[i].text, nodes[i].text) << i;
    }

    EXPECT_EQ((Rows{{L"host-a", L"10.0.0.1"}, {L"ホストB", L"10.0.0.2"}}), GuiDriver::ReadList(list, 2));
    EXPECT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_ADD_ROW));
    EXPECT_EQ((Rows{{L"host-a", L"10.0.0.1"}, {L"ホストB", L"10.0.0.2"}, {L"host-new", L"10.0.0.9"}}),
              GuiDriver::ReadList(list, 2));
}

// A modal dialog opened by a command: found by owner and template (and by caption, and among all the program's
// windows), each kind of control driven so that the dialog hears of it, an input check answered in its message box,
// and what OK took from the controls.
TEST_F(FakeProgram, DrivesAModalDialogThroughEveryKindOfControl)
{
    // The command returns once its dialog is open, while its handler still runs the dialog.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_EDIT_HOST));
    GuiDriver::RemoteDialog dialog = GuiDriver::WaitForDialog(main, IDD_FAKE_HOST);
    EXPECT_EQ(static_cast<UINT>(IDD_FAKE_HOST), dialog.Template());
    EXPECT_EQ(L"ホストの編集", dialog.Title());
    EXPECT_EQ(dialog.Window(), GuiDriver::WaitForDialog(main, L"ホストの編集").Window());
    EXPECT_EQ(dialog.Window(), GuiDriver::WaitForDialog(program, IDD_FAKE_HOST).Window());
    EXPECT_EQ(nullptr, GuiDriver::FindMessageBox(main));

    // OK with no name: the dialog's own message box, owned by the dialog, which stays open after it.
    dialog.Click(IDOK);
    {
        GuiDriver::RemoteMessageBox box = GuiDriver::WaitForMessageBox(dialog.Window());
        EXPECT_EQ(L"名前を入力してください。", box.Message());
        EXPECT_EQ(L"Gavelin", box.Title());
        EXPECT_EQ(std::vector<int>{IDOK}, box.Buttons());
        // While the box is open the dialog takes no input: a step on it says so.
        EXPECT_TRUE(Contains(FailureOf([&] { dialog.Type(IDC_FAKE_NAME, L"x"); }), L"is disabled")) ;
        box.Press(IDOK);
        box.WaitClosed();
    }
    EXPECT_TRUE(dialog.IsOpen());

    dialog.Type(IDC_FAKE_NAME, L"ホスト1");
    EXPECT_EQ(L"ホスト1", dialog.Text(IDC_FAKE_NAME));
    dialog.Clear(IDC_FAKE_NAME);
    dialog.Type(IDC_FAKE_NAME, L"pc-");
    dialog.Type(IDC_FAKE_NAME, L"9");
    EXPECT_EQ(L"pc-9", dialog.Text(IDC_FAKE_NAME));

    EXPECT_EQ((std::vector<std::wstring>{L"ping", L"notepad"}), dialog.Items(IDC_FAKE_COMMAND));
    dialog.Type(IDC_FAKE_COMMAND, L"ping 10.0.0.1");
    EXPECT_EQ(L"ping 10.0.0.1", dialog.Text(IDC_FAKE_COMMAND));

    EXPECT_EQ(L"", dialog.Selection(IDC_FAKE_KIND));
    dialog.Choose(IDC_FAKE_KIND, L"クライアント");
    EXPECT_EQ(L"クライアント", dialog.Selection(IDC_FAKE_KIND));
    EXPECT_EQ(L"クライアント", dialog.Text(IDC_FAKE_KIND_ECHO));  // the dialog was told of the choice
    const std::wstring missing = FailureOf([&] { dialog.Choose(IDC_FAKE_KIND, L"ルーター"); });
    EXPECT_TRUE(Contains(missing, L"has no item \"ルーター\"")) << missing;
    EXPECT_TRUE(Contains(missing, L"\"仮想マシン\"")) << missing;

    dialog.ChooseItems(IDC_FAKE_GROUPS, {L"A 営業部", L"C"});
    EXPECT_EQ((std::vector<std::wstring>{L"A 営業部", L"C"}), dialog.SelectedItems(IDC_FAKE_GROUPS));

    dialog.SetCheck(IDC_FAKE_RESIDENT, 2);
    EXPECT_EQ(2, dialog.Check(IDC_FAKE_RESIDENT));
    dialog.SetCheck(IDC_FAKE_RESIDENT, 1);
    EXPECT_EQ(1, dialog.Check(IDC_FAKE_RESIDENT));

    // The address takes input only once the agent method is chosen.
    EXPECT_FALSE(dialog.IsEnabled(IDC_FAKE_ADDRESS));
    const std::wstring disabled = FailureOf([&] { dialog.SetIpAddress(IDC_FAKE_ADDRESS, 0xC0A8014D); });
    EXPECT_TRUE(Contains(disabled, L"1009")) << disabled;
    EXPECT_TRUE(Contains(disabled, L"is disabled")) << disabled;
    dialog.SetCheck(IDC_FAKE_AGENT, 1);
    EXPECT_EQ(0, dialog.Check(IDC_FAKE_WOL));
    EXPECT_TRUE(dialog.IsIpAddressBlank(IDC_FAKE_ADDRESS));
    dialog.SetIpAddress(IDC_FAKE_ADDRESS, 0xC0A8014D);
    EXPECT_EQ(0xC0A8014Du, dialog.IpAddress(IDC_FAKE_ADDRESS));
    EXPECT_FALSE(dialog.IsIpAddressBlank(IDC_FAKE_ADDRESS));
    EXPECT_EQ(L"192.168.1.77", dialog.Text(IDC_FAKE_ADDRESS_ECHO));  // told of the field changes

    EXPECT_EQ((Rows{{L"pc-1", L"オン"}, {L"pc-2", L"オフ"}, {L"pc-3", L"不明"}}), dialog.ListRows(IDC_FAKE_ROWS, 2));
    dialog.SelectListRows(IDC_FAKE_ROWS, {1});
    EXPECT_TRUE(Contains(FailureOf([&] { dialog.SelectListRows(IDC_FAKE_ROWS, {3}); }), L"out of range"));
    EXPECT_TRUE(Contains(FailureOf([&] { dialog.Click(4321); }), L"has no control 4321"));

    EXPECT_EQ(std::vector<std::wstring>(), dialog.SelectedTreeNode(IDC_FAKE_FOLDERS));
    dialog.SelectTreeNode(IDC_FAKE_FOLDERS, {L"/", L"東京", L"3F"});
    EXPECT_EQ((std::vector<std::wstring>{L"/", L"東京", L"3F"}), dialog.SelectedTreeNode(IDC_FAKE_FOLDERS));
    EXPECT_EQ(L"3F", dialog.Text(IDC_FAKE_FOLDER_ECHO));  // told of the new selection
    const std::wstring noNode = FailureOf([&] { dialog.SelectTreeNode(IDC_FAKE_FOLDERS, {L"/", L"名古屋"}); });
    EXPECT_TRUE(Contains(noNode, L"has no node \"名古屋\" under \"/\"; there are [\"東京\", \"大阪\"]")) << noNode;
    EXPECT_EQ(L"3F", dialog.Text(IDC_FAKE_FOLDER_ECHO));

    dialog.Click(IDOK);
    dialog.WaitClosed();
    EXPECT_EQ((std::vector<std::wstring>{L"dialog", L"name=pc-9;command=ping 10.0.0.1;kind=クライアント;groups=A 営業部+C;"
                                                    L"resident=1;method=agent;address=192.168.1.77;row=1"}),
              LastRow());
}

// A property sheet: found by its caption's id and by its caption, its pages by title; a page whose check fails keeps
// the user (its message box answered), and OK applies what the pages hold.
TEST_F(FakeProgram, DrivesAPropertySheetThroughItsPagesAndAPageThatRefusesToBeLeft)
{
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_PROPERTIES));
    GuiDriver::RemoteSheet sheet = GuiDriver::WaitForSheet(main, IDS_FAKE_PROPERTIES);
    EXPECT_EQ(static_cast<UINT>(IDS_FAKE_PROPERTIES), sheet.CaptionId());
    EXPECT_EQ(sheet.Window(), GuiDriver::WaitForSheet(main, L"ホストのプロパティ").Window());
    EXPECT_EQ((std::vector<std::wstring>{L"全般", L"回数"}), sheet.PageTitles());

    GuiDriver::RemoteDialog general = sheet.Page();
    EXPECT_EQ(static_cast<UINT>(IDD_FAKE_PAGE_GENERAL), general.Template());
    EXPECT_EQ(L"pc-1", general.Text(IDC_FAKE_PAGE_NAME));
    general.Clear(IDC_FAKE_PAGE_NAME);
    general.Type(IDC_FAKE_PAGE_NAME, L"pc-7");
    general.SetCheck(IDC_FAKE_PAGE_FLAG, 1);

    EXPECT_TRUE(sheet.ShowPage(L"回数"));
    GuiDriver::RemoteDialog count = sheet.Page();
    EXPECT_EQ(static_cast<UINT>(IDD_FAKE_PAGE_COUNT), count.Template());
    EXPECT_EQ(L"3", count.Text(IDC_FAKE_PAGE_COUNT));
    count.Clear(IDC_FAKE_PAGE_COUNT);
    count.Type(IDC_FAKE_PAGE_COUNT, L"0");

    // Leaving the page with a count of 0: the page keeps the user and says why, in a box owned by the sheet.
    EXPECT_FALSE(sheet.ShowPage(0));
    {
        GuiDriver::RemoteMessageBox box = GuiDriver::WaitForMessageBox(count.Window());
        EXPECT_EQ(L"1 から 99 までの数を入力してください。", box.Message());
        const std::wstring blocked = FailureOf([&] { sheet.Ok(); });
        EXPECT_TRUE(Contains(blocked, L"message box")) << blocked;
        box.Press(IDOK);
        box.WaitClosed();
    }
    EXPECT_EQ(static_cast<UINT>(IDD_FAKE_PAGE_COUNT), sheet.Page().Template());
    const std::wstring noPage = FailureOf([&] { sheet.ShowPage(L"資産情報"); });
    EXPECT_TRUE(Contains(noPage, L"has no page \"資産情報\"; it has [\"全般\", \"回数\"]")) << noPage;

    count.Clear(IDC_FAKE_PAGE_COUNT);
    count.Type(IDC_FAKE_PAGE_COUNT, L"12");
    sheet.Ok();
    sheet.WaitClosed();
    EXPECT_EQ((std::vector<std::wstring>{L"sheet", L"name=pc-7;flag=1;count=12"}), LastRow());
}

// A wizard: only the buttons its page offers can be pressed, Next is refused with a message box while the name is
// empty, Back and Next move between the pages, Finish ends it.
TEST_F(FakeProgram, DrivesAWizardBackAndForthToItsFinish)
{
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_WIZARD));
    GuiDriver::RemoteSheet wizard = GuiDriver::WaitForSheet(main, IDS_FAKE_WIZARD);
    EXPECT_EQ(static_cast<UINT>(IDD_FAKE_WIZARD_START), wizard.Page().Template());
    EXPECT_FALSE(wizard.IsEnabled(GuiDriver::RemoteSheet::kBackButton));
    const std::wstring noBack = FailureOf([&] { wizard.Back(); });
    EXPECT_TRUE(Contains(noBack, L"is disabled")) << noBack;
    const std::wstring noFinish = FailureOf([&] { wizard.Finish(); });
    EXPECT_TRUE(Contains(noFinish, L"is hidden")) << noFinish;

    wizard.Next();
    GuiDriver::RemoteDialog naming = wizard.WaitForPage(IDD_FAKE_WIZARD_NAME);
    wizard.Next();
    {
        GuiDriver::RemoteMessageBox box = GuiDriver::WaitForMessageBox(wizard.Window());
        EXPECT_EQ(L"名前を入力してください。", box.Message());
        box.Press(IDOK);
        box.WaitClosed();
    }
    EXPECT_EQ(static_cast<UINT>(IDD_FAKE_WIZARD_NAME), wizard.Page().Template());
    naming.Type(IDC_FAKE_WIZARD_NAME, L"pc-new");
    wizard.Next();
    GuiDriver::RemoteDialog done = wizard.WaitForPage(IDD_FAKE_WIZARD_DONE);
    EXPECT_EQ(L"取り込む名前: pc-new", done.Text(IDC_FAKE_WIZARD_SUMMARY));
    EXPECT_FALSE(wizard.IsVisible(GuiDriver::RemoteSheet::kNextButton));

    wizard.Back();
    wizard.WaitForPage(IDD_FAKE_WIZARD_NAME);
    wizard.Next();
    wizard.WaitForPage(IDD_FAKE_WIZARD_DONE);
    const std::wstring stays = FailureOf([&] { wizard.WaitForPage(IDD_FAKE_WIZARD_START, 300); });
    EXPECT_TRUE(Contains(stays, L"did not show page 120 within 300 ms; it shows page 122")) << stays;
    wizard.Finish();
    wizard.WaitClosed();
    EXPECT_EQ((std::vector<std::wstring>{L"wizard", L"name=pc-new"}), LastRow());
}

// A message box read and answered; and what the driver says when what a step waits for does not come.
TEST_F(FakeProgram, AnswersAMessageBoxAndNamesWhatWasNotFound)
{
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_ASK));
    GuiDriver::RemoteMessageBox box = GuiDriver::WaitForMessageBox(main);
    EXPECT_EQ(L"変更を保存しますか?", box.Message());
    EXPECT_EQ(L"Gavelin", box.Title());
    EXPECT_EQ((std::vector<int>{IDYES, IDNO, IDCANCEL}), box.Buttons());
    box.Press(IDNO);
    box.WaitClosed();
    EXPECT_EQ((std::vector<std::wstring>{L"ask", L"no"}), LastRow());

    const std::wstring noDialog = FailureOf([&] { GuiDriver::WaitForDialog(main, 999, 300); });
    EXPECT_TRUE(Contains(noDialog, L"no dialog 999 shown by")) << noDialog;
    EXPECT_TRUE(Contains(noDialog, L"within 300 ms; it shows nothing")) << noDialog;
    // What the owner shows instead is named.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_EDIT_HOST));
    GuiDriver::RemoteDialog dialog = GuiDriver::WaitForDialog(main, IDD_FAKE_HOST);
    const std::wstring other = FailureOf([&] { GuiDriver::WaitForSheet(main, IDS_FAKE_WIZARD, 300); });
    EXPECT_TRUE(Contains(other, L"no sheet 201 shown by")) << other;
    EXPECT_TRUE(Contains(other, L"it shows dialog 100 「ホストの編集」")) << other;
    dialog.Click(IDCANCEL);
    dialog.WaitClosed();
    EXPECT_EQ((std::vector<std::wstring>{L"dialog", L"cancel"}), LastRow());

    // A program that ends: the wait stops at once and says so.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_FAKE_EXIT));
    DWORD exitCode = 99;
    ASSERT_TRUE(program.WaitForExit(60000, exitCode));
    main = nullptr;
    const std::wstring ended = FailureOf([&] { GuiDriver::WaitForMessageBox(program); });
    EXPECT_TRUE(Contains(ended, L"the program has ended (exit code 0)")) << ended;
}
