// The external program dialogs on a store in a scratch registry key: the program dialog, the choice dialog and the
// catalogue, whose nested dialogs and questions are answered from inside their modal loops.
#include "dialogs/BrowseFolderDlg.h"
#include "dialogs/ExternalProgramDlg.h"
#include "dialogs/ExternalProgramListDlg.h"
#include "dialogs/ExternalProgramSelectDlg.h"
#include "dialogs/SendMessageDlg.h"
#include "res/Resource.h"
#include "testing/DialogDriver.h"
#include "testing/FieldDriver.h"
#include "ui/FileDialogSeam.h"

#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"

#include "base/Guid.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace DialogDriver;

namespace {

// Sets only the four text fields; every other field keeps CExternalProgram's default, so record
// comparisons turn on these four alone.
CExternalProgram Program(const wchar_t* title, const wchar_t* path, const wchar_t* folder, const wchar_t* comment)
{
    CExternalProgram program;
    program.Title = title;
    program.ProgramPath = path;
    program.WorkingDirectory = folder;
    program.Description = comment;
    return program;
}

// Answers the dialogs that open (modally, inside the test's call) by their template: each is handed to its function
// right after its initialisation, and the texts of the error boxes are kept.
class NestedDialogs {
public:
    // Installs a global CDialog init hook. Every dialog initialised while this object lives is
    // recorded by template id. Error boxes have their message kept and are ended with IDOK so the
    // call that raised them can go on. Any other dialog is handed to the answer registered for its
    // template, if one is.
    NestedDialogs()
    {
        CDialog::SetInitHook([this](CDialog& dialog) {
            opened.push_back(dialog.m_templateId);
            if (dialog.m_templateId == IDD_ERROR_MESSAGE) {
                errors.push_back(ItemText(dialog.m_hWnd, IDC_ERROR_MESSAGE));
                dialog.EndDialog(IDOK);
                return;
            }
            auto found = answers.find(dialog.m_templateId);
            if (found != answers.end()) found->second(dialog.m_hWnd);
        });
    }
    // The hook captures this, so it is reset to an empty function before the object goes away and
    // later dialogs never reach a destroyed instance.
    ~NestedDialogs() { CDialog::SetInitHook({}); }

    // Keyed by template id; assigning a new function between steps changes how the next dialog of
    // that template is answered.
    std::map<UINT, std::function<void(HWND)>> answers;
    std::vector<UINT> opened;
    std::vector<std::wstring> errors;
};

// m_registry is declared before m_store, so the scratch key exists before the store is built and
// outlives it on teardown.
class ExternalProgramListTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<CGavelinRegistryDB>(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
        ASSERT_EQ(m_store->Initialize(), S_OK);
    }
    // Reads through the store each time, so it shows whatever the dialog under test has already
    // written.
    std::vector<CExternalProgram> Stored()
    {
        std::vector<CExternalProgram> programs;
        EXPECT_EQ(m_store->GetExternalPrograms(programs), S_OK);
        return programs;
    }
    // Returns the record as AddExternalProgram left it after the call.
    CExternalProgram Add(CExternalProgram program)
    {
        EXPECT_EQ(m_store->AddExternalProgram(program), S_OK);
        return program;
    }

    ScratchRegistry m_registry;
    std::unique_ptr<CGavelinRegistryDB> m_store;
};

}  // namespace

// The dialog edits the record through its pointer. `shown` is a snapshot taken before the dialog
// can change it. `typed` holds %WINDIR% and <...> tokens, and equality after OK shows they are
// stored exactly as entered, not expanded.
TEST(ExternalProgramDlg, ShowsTheRecordAndStoresWhatWasTypedUnexpanded)
{
    CExternalProgram program = Program(L"リモート デスクトップ", L"mstsc.exe /v:<HOSTNAME>", L"%WINDIR%", L"旧");
    const CExternalProgram shown = program;
    const CExternalProgram typed =
        Program(L"ping", L"%WINDIR%\\system32\\ping.exe -t <IPADDRESS>", L"C:\\Tools", L"<VMC{Name}> の確認");
    CExternalProgramDlg dialog(&program);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(L"外部プログラムの設定", Text(dialog.m_hWnd));
    EXPECT_EQ(std::vector<int>(), FieldsNotShowing(dialog.m_hWnd, CExternalProgramDlg::Fields(), shown));
    EnterFields(dialog.m_hWnd, CExternalProgramDlg::Fields(), typed);
    Click(dialog.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(typed, program);
}

// OK with the title or the path empty keeps the dialog open (m_hWnd still set), shows no message
// box and leaves the record equal to a default one.
TEST(ExternalProgramDlg, TitleAndPathAreNeededAndLimited)
{
    MessageBoxRecorder boxes;
    CExternalProgram program;
    CExternalProgramDlg dialog(&program);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    // Neither, the title alone, the path alone: OK does nothing and says nothing.
    Click(hwnd, IDOK);
    TypeInto(hwnd, IDC_PROGRAM_TITLE, L"t");
    Click(hwnd, IDOK);
    Clear(hwnd, IDC_PROGRAM_TITLE);
    TypeInto(hwnd, IDC_PROGRAM_PATH, L"p.exe");
    Click(hwnd, IDOK);
    ASSERT_NE(nullptr, dialog.m_hWnd);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(CExternalProgram(), program);

    // A title of 251 characters keeps 250; a blank title is a title.
    TypeInto(hwnd, IDC_PROGRAM_TITLE, std::wstring(251, L'題'));
    // The title edit keeps at most 250 characters, so the 251st typed one is dropped.
    EXPECT_EQ(std::wstring(250, L'題'), ItemText(hwnd, IDC_PROGRAM_TITLE));
    Clear(hwnd, IDC_PROGRAM_TITLE);
    // A single blank counts as a title, so the text is not trimmed before the check.
    TypeInto(hwnd, IDC_PROGRAM_TITLE, L" ");
    TypeInto(hwnd, IDC_PROGRAM_PATH, std::wstring(300, L'x'));
    // The path edit holds MAX_PATH characters: the 5 of "p.exe" already there plus 255 of the 300
    // x's typed.
    EXPECT_EQ(L"p.exe" + std::wstring(MAX_PATH - 5, L'x'), ItemText(hwnd, IDC_PROGRAM_PATH));
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(L" ", program.Title);
}

// Replaces the file-open seam and the folder-browse seam with handlers that record what each
// button asked for. `choose` decides whether a chosen path is returned or the choice counts as
// cancelled.
TEST(ExternalProgramDlg, BrowseButtonsFillThePathAndTheFolder)
{
    std::wstring askedExtension;
    BOOL choose = TRUE;
    // The path browse asks for an Open dialog with an empty filter, and the default extension it
    // passes is captured for the check below.
    FileDialogHandler previousFile = SetFileDialogHandler([&](HWND, const FileDialogRequest& request, std::wstring& path) {
        EXPECT_EQ(FileDialogKind::Open, request.Kind);
        EXPECT_EQ(L"", request.Filter);
        askedExtension = request.DefaultExtension;
        path = L"C:\\Program Files\\Tool\\tool.exe";
        return choose != FALSE;
    });
    std::wstring title = L"unset";
    CBrowseFolderDlg::Handler previousFolder = CBrowseFolderDlg::SetHandler([&](CBrowseFolderDlg& browser,
                                                                                std::wstring& path) {
        title = browser.GetBrowseInfo().lpszTitle;
        EXPECT_EQ(BIF_RETURNONLYFSDIRS, browser.GetBrowseInfo().ulFlags);
        EXPECT_EQ(nullptr, browser.GetBrowseInfo().pidlRoot);
        // The folder edit is empty at the first click, so the browser is started with an empty
        // initial path.
        EXPECT_EQ(L"", browser.GetInitialPath());
        path = L"D:\\作業";
        return choose;
    });
    CExternalProgram program;
    CExternalProgramDlg dialog(&program);
    ASSERT_TRUE(dialog.Create());
    Click(dialog.m_hWnd, IDC_PROGRAM_PATH_BROWSE);
    Click(dialog.m_hWnd, IDC_PROGRAM_FOLDER_BROWSE);
    EXPECT_EQ(L"exe", askedExtension);
    EXPECT_EQ(L"", title);
    EXPECT_EQ(L"C:\\Program Files\\Tool\\tool.exe", ItemText(dialog.m_hWnd, IDC_PROGRAM_PATH));
    EXPECT_EQ(L"D:\\作業", ItemText(dialog.m_hWnd, IDC_PROGRAM_FOLDER));

    // A cancelled choice leaves the edits.
    choose = FALSE;
    Clear(dialog.m_hWnd, IDC_PROGRAM_PATH);
    Click(dialog.m_hWnd, IDC_PROGRAM_PATH_BROWSE);
    Click(dialog.m_hWnd, IDC_PROGRAM_FOLDER_BROWSE);
    EXPECT_EQ(L"", ItemText(dialog.m_hWnd, IDC_PROGRAM_PATH));
    EXPECT_EQ(L"D:\\作業", ItemText(dialog.m_hWnd, IDC_PROGRAM_FOLDER));
    SetFileDialogHandler(previousFile);
    CBrowseFolderDlg::SetHandler(previousFolder);
}

// The combo always starts with a placeholder item, followed by titles, each with its comment in
// parentheses when the comment is non-empty. m_selectedIndex maps to combo index + 1. -1, 2 (past
// the two programs) and -7 all show the placeholder at 0, and OK is enabled only on a real
// program.
TEST(ExternalProgramSelectDlg, ListsTitlesWithCommentsAndChoosesOne)
{
    const std::vector<CExternalProgram> programs = {Program(L"RDP", L"mstsc", L"", L""),
                                                    Program(L"Ping", L"ping", L"", L"連続")};
    struct Case {
        const char* what;
        int initial;
        int shown;
    } cases[] = {
        {"no initial choice", -1, 0},
        {"the second program", 1, 2},
        {"an index past the list names no program", 2, 0},
        {"neither does a negative one", -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExternalProgramSelectDlg dialog(programs);
        // Set before Create, because the dialog reads it while initialising the combo.
        dialog.m_selectedIndex = c.initial;
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(L"外部プログラムの選択", Text(dialog.m_hWnd));
        EXPECT_EQ((std::vector<std::wstring>{L"未選択", L"RDP", L"Ping (連続)"}),
                  ComboItems(dialog.m_hWnd, IDC_EXTERNAL_PROGRAM_CHOICE));
        EXPECT_EQ(c.shown, SendDlgItemMessageW(dialog.m_hWnd, IDC_EXTERNAL_PROGRAM_CHOICE, CB_GETCURSEL, 0, 0));
        EXPECT_EQ(c.shown != 0, IsEnabled(dialog.m_hWnd, IDOK));
        SelectComboItem(dialog.m_hWnd, IDC_EXTERNAL_PROGRAM_CHOICE, 0);
        EXPECT_FALSE(IsEnabled(dialog.m_hWnd, IDOK));
        SelectComboItem(dialog.m_hWnd, IDC_EXTERNAL_PROGRAM_CHOICE, 1);
        EXPECT_TRUE(IsEnabled(dialog.m_hWnd, IDOK));
        Click(dialog.m_hWnd, IDOK);
        EXPECT_EQ(IDOK, dialog.GetResult());
        // Combo item 1 is the first program, so OK stores index 0, one less than the combo index.
        EXPECT_EQ(0, dialog.m_selectedIndex);
    }
}

// The message edit is limited to 1024 characters: 1025 typed leaves 1024 in m_message. OK also
// accepts an empty message.
TEST(SendMessageDlg, TakesAtMost1024CharactersAndAnEmptyMessage)
{
    CSendMessageDlg dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(L"メッセージを送信", Text(dialog.m_hWnd));
    TypeInto(dialog.m_hWnd, IDC_MESSAGE_TEXT, std::wstring(1025, L'あ'));
    Click(dialog.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(std::wstring(1024, L'あ'), dialog.m_message);

    CSendMessageDlg empty;
    ASSERT_TRUE(empty.Create());
    Click(empty.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, empty.GetResult());
    EXPECT_EQ(L"", empty.m_message);
}

// The rows follow the store's order, so titles are compared with Stored() rather than with the
// order of the Add calls. Each row's item id matches its stored ExternalProgramId. Edit and Delete
// stay disabled until a row is selected, while Add is always enabled.
TEST_F(ExternalProgramListTest, ListsTheStoredProgramsAndEnablesEditAndDeleteWithASelection)
{
    Add(Program(L"RDP", L"mstsc /v:<HOSTNAME>", L"", L"リモート"));
    Add(Program(L"Ping", L"ping <IPADDRESS>", L"", L""));
    CExternalProgramListDlg dialog(m_store.get());
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    HWND list = Item(hwnd, IDC_EXTERNAL_PROGRAM_LIST);
    EXPECT_EQ(L"外部プログラムの管理", Text(hwnd));
    std::vector<std::wstring> titles;
    for (const CExternalProgram& program : Stored()) titles.push_back(program.Title);
    EXPECT_EQ(titles, ListColumn(list, 0));
    std::vector<std::wstring> paths = ListColumn(list, 1), comments = ListColumn(list, 2);
    for (size_t i = 0; i < titles.size(); ++i) {
        // The path and comment are matched by title, since a row's position comes from the store's
        // order.
        EXPECT_EQ(titles[i] == L"RDP" ? L"mstsc /v:<HOSTNAME>" : L"ping <IPADDRESS>", paths[i]);
        EXPECT_EQ(titles[i] == L"RDP" ? L"リモート" : L"", comments[i]);
        EXPECT_TRUE(GuidEquals(Stored()[i].ExternalProgramId, dialog.GetList().GetItemId(static_cast<int>(i))));
    }
    EXPECT_FALSE(IsEnabled(hwnd, IDC_EXTERNAL_PROGRAM_EDIT));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_EXTERNAL_PROGRAM_DELETE));
    EXPECT_TRUE(IsEnabled(hwnd, IDC_EXTERNAL_PROGRAM_ADD));
    SelectListRow(list, 1);
    EXPECT_TRUE(IsEnabled(hwnd, IDC_EXTERNAL_PROGRAM_EDIT));
    EXPECT_TRUE(IsEnabled(hwnd, IDC_EXTERNAL_PROGRAM_DELETE));
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
}

// Each step is checked through Stored() while the list dialog is still open, so the changes reach
// the store before OK.
TEST_F(ExternalProgramListTest, AddEditAndDeleteWriteTheStoreAtOnce)
{
    NestedDialogs nested;
    CExternalProgramListDlg dialog(m_store.get());
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    HWND list = Item(hwnd, IDC_EXTERNAL_PROGRAM_LIST);

    // Add: a cancelled program dialog adds nothing; a confirmed one is in the store and the list.
    nested.answers[IDD_EXTERNAL_PROGRAM] = [](HWND program) { Click(program, IDCANCEL); };
    Click(hwnd, IDC_EXTERNAL_PROGRAM_ADD);
    EXPECT_TRUE(Stored().empty());
    // A dialog opened by Add starts with an empty title.
    nested.answers[IDD_EXTERNAL_PROGRAM] = [](HWND program) {
        EXPECT_EQ(L"", ItemText(program, IDC_PROGRAM_TITLE));
        TypeInto(program, IDC_PROGRAM_TITLE, L"marker");
        TypeInto(program, IDC_PROGRAM_PATH, L"marker.exe <HOSTNAME> <IPADDRESS>");
        Click(program, IDOK);
    };
    Click(hwnd, IDC_EXTERNAL_PROGRAM_ADD);
    ASSERT_EQ(1u, Stored().size());
    EXPECT_EQ(L"marker.exe <HOSTNAME> <IPADDRESS>", Stored()[0].ProgramPath);
    EXPECT_EQ((std::vector<std::wstring>{L"marker"}), ListColumn(list, 0));

    // Edit by a double click on the row: the dialog shows the stored record; its change is written.
    SelectListRow(list, 0);
    nested.answers[IDD_EXTERNAL_PROGRAM] = [](HWND program) {
        EXPECT_EQ(L"marker", ItemText(program, IDC_PROGRAM_TITLE));
        TypeInto(program, IDC_PROGRAM_DESCRIPTION, L"印");
        Click(program, IDOK);
    };
    DoubleClickListRow(list, 0);
    EXPECT_EQ(L"印", Stored()[0].Description);
    EXPECT_EQ((std::vector<std::wstring>{L"印"}), ListColumn(list, 2));

    // Delete asks first: No keeps the program, Yes deletes it from the store and the list.
    SelectListRow(list, 0);
    {
        // The recorder answers the confirmation with IDNO. Masking the box type keeps only the
        // button and icon bits for the comparison.
        MessageBoxRecorder no(IDNO);
        Click(hwnd, IDC_EXTERNAL_PROGRAM_DELETE);
        ASSERT_EQ(1u, no.boxes.size());
        EXPECT_EQ(L"選択した外部プログラムを削除してもよろしいですか？", no.boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), no.boxes[0].type & (MB_TYPEMASK | MB_ICONMASK));
    }
    EXPECT_EQ(1u, Stored().size());
    {
        // Answering IDYES deletes the program.
        MessageBoxRecorder yes(IDYES);
        Click(hwnd, IDC_EXTERNAL_PROGRAM_DELETE);
    }
    EXPECT_TRUE(Stored().empty());
    // The row leaves the list too, and with no selection left, Delete goes back to disabled.
    EXPECT_EQ(0, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_FALSE(IsEnabled(hwnd, IDC_EXTERNAL_PROGRAM_DELETE));
    // No error box was raised at any step.
    EXPECT_TRUE(nested.errors.empty());
}

// With a null store, Create still succeeds but reports the failed list read once. Add then raises
// a second, different error.
TEST_F(ExternalProgramListTest, WithoutAStoreEveryStepReportsItsFailure)
{
    NestedDialogs nested;
    CExternalProgramListDlg dialog(nullptr);
    ASSERT_TRUE(dialog.Create());
    ASSERT_EQ(1u, nested.errors.size());
    EXPECT_EQ(L"外部プログラム一覧の取得に失敗しました。", nested.errors[0]);
    // Add reads the list first and stops there: no program dialog opens.
    Click(dialog.m_hWnd, IDC_EXTERNAL_PROGRAM_ADD);
    ASSERT_EQ(2u, nested.errors.size());
    EXPECT_EQ(L"外部プログラム情報の取得に失敗しました。", nested.errors[1]);
    // Counting the program dialog's template in `opened` shows that Add never reached that dialog.
    EXPECT_EQ(0, std::count(nested.opened.begin(), nested.opened.end(), static_cast<UINT>(IDD_EXTERNAL_PROGRAM)));
}
