/*
 * Drives the folder, group and network edit dialogs and the error box through DialogDriver: each
 * test creates a dialog modelessly, reads its texts and controls, types and clicks, then checks
 * GetResult and what the dialog wrote back into the object it was given. The folder dialog must
 * refuse an empty name with one message box and stay open. The group dialog must write back only
 * the comment, cut to 64 characters. Cancel must leave the object as it was, and destroying each
 * dialog must also destroy the icon its icon control shows.
 */
#include "testing/DialogDriver.h"
#include "dialogs/FolderEditDlg.h"
#include "dialogs/ErrorMessageBox.h"
#include "dialogs/GroupEditDlg.h"
#include "dialogs/NetworkEditDlg.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DialogDriver;

namespace {

// Asks the static control for the icon it shows; a zero answer means the dialog put no icon into
// that control.
bool HasIcon(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, STM_GETICON, 0, 0) != 0;
}

}  // namespace

TEST(FolderEditDlg, CreatingAFolderAsksForANameAndKeepsTheDialogOpen)
{
    // Collects the message boxes shown while it lives, so the refusal below can be counted and its
    // text and title read.
    MessageBoxRecorder boxes;
    CFolderEditDlg dialog(CFolderEditDlg::CreateFolder);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"フォルダを作成", Text(hwnd));
    EXPECT_EQ(L"", ItemText(hwnd, IDC_FOLDER_NAME));
    EXPECT_TRUE(HasIcon(hwnd, IDC_FOLDER_ICON));

    // OK with the name still empty: exactly one box, and m_hWnd still set shows the dialog did not
    // close.
    Click(hwnd, IDOK);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"フォルダ名を入力してください。", boxes.boxes[0].text);
    EXPECT_EQ(L"Gavelin", boxes.boxes[0].title);
    ASSERT_NE(nullptr, dialog.m_hWnd);

    // One blank is a name, taken as typed.
    TypeInto(hwnd, IDC_FOLDER_NAME, L" ");
    Click(hwnd, IDOK);
    // The second OK is accepted; the box count staying at 1 below shows it raised no second
    // refusal.
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(L" ", dialog.GetFolderPath());
    EXPECT_EQ(1u, boxes.boxes.size());
}

TEST(FolderEditDlg, PropertiesStartWithTheNameAndCancelKeepsIt)
{
    CFolderEditDlg dialog(CFolderEditDlg::FolderProperties);
    // Set before Create so that the dialog's start puts it into the name box.
    dialog.m_folderName = L"東京 本社";
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(L"フォルダのプロパティ", Text(dialog.m_hWnd));
    EXPECT_EQ(L"東京 本社", ItemText(dialog.m_hWnd, IDC_FOLDER_NAME));
    TypeInto(dialog.m_hWnd, IDC_FOLDER_NAME, L"支店");
    // Cancel after typing: the typed text must not reach m_folderName.
    Click(dialog.m_hWnd, IDCANCEL);
    EXPECT_EQ(IDCANCEL, dialog.GetResult());
    EXPECT_EQ(L"東京 本社", dialog.m_folderName);
}

TEST(GroupEditDlg, ChangesOnlyTheCommentAndAtMost64Characters)
{
    CGroup group;
    group.GroupName = L"Aグループ";
    group.Comment = L"旧";
    CGroupEditDlg dialog(&group);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"グループのプロパティ", Text(hwnd));
    EXPECT_EQ(L"Aグループ", ItemText(hwnd, IDC_GROUP_NAME));
    // The name is shown read-only, so the comment is the only text the user can change.
    EXPECT_TRUE(GetWindowLongW(Item(hwnd, IDC_GROUP_NAME), GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(HasIcon(hwnd, IDC_GROUP_ICON));

    Clear(hwnd, IDC_COMMENT);
    // Seventy characters are typed; the check below expects 64 of them in group.Comment after OK.
    TypeInto(hwnd, IDC_COMMENT, std::wstring(70, L'字'));
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(std::wstring(64, L'字'), group.Comment);
    EXPECT_EQ(L"Aグループ", group.GroupName);
}

TEST(GroupEditDlg, CancelLeavesTheGroupAsItWas)
{
    CGroup group;
    group.GroupName = L"B";
    group.Comment = L"旧";
    CGroupEditDlg dialog(&group);
    ASSERT_TRUE(dialog.Create());
    TypeInto(dialog.m_hWnd, IDC_COMMENT, L"新");
    Click(dialog.m_hWnd, IDCANCEL);
    EXPECT_EQ(L"旧", group.Comment);
}

TEST(DialogIcons, EachDialogDestroysTheIconItLoaded)
{
    CGroup group;
    CNetwork network;
    struct Case {
        const char* name;
        std::function<CDialog*()> make;
        int iconId;
    };
    // The lambdas delay construction so that each dialog is made and destroyed inside the loop;
    // the group and network cases take the objects above by reference.
    const Case cases[] = {
        {"error box", [] { return new CErrorMessageBox(13007, E_FAIL, nullptr); }, IDC_ERROR_ICON},
        {"folder", [] { return new CFolderEditDlg(CFolderEditDlg::CreateFolder); }, IDC_FOLDER_ICON},
        {"group", [&] { return new CGroupEditDlg(&group); }, IDC_GROUP_ICON},
        {"network", [&] { return new CNetworkEditDlg(&network); }, IDC_NETWORK_ICON},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDialog> dialog(c.make());
        ASSERT_TRUE(dialog->Create()) << c.name;
        auto icon = reinterpret_cast<HICON>(SendDlgItemMessageW(dialog->m_hWnd, c.iconId, STM_GETICON, 0, 0));
        ASSERT_NE(nullptr, icon) << c.name;
        ICONINFO info = {};
        // GetIconInfo succeeding proves the handle is a live icon; it creates bitmaps for the
        // caller, hence the two DeleteObject calls.
        ASSERT_TRUE(GetIconInfo(icon, &info)) << c.name;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        // Destroying the dialog must destroy its icon, so the same handle then fails GetIconInfo.
        dialog.reset();
        EXPECT_FALSE(GetIconInfo(icon, &info)) << c.name;
    }
}
