// The program's About box in this test program (which carries the program's resources and version): the version and
// copyright lines, the modules of this process, and their copy on the clipboard. The link is never followed.
#include "dialogs/AboutDlg.h"
#include "res/Resource.h"
#include "base/FileVersionInfo.h"
#include "support/ClipboardHolder.h"
#include "testing/DialogDriver.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using namespace DialogDriver;

namespace {

std::wstring ClipboardText(UINT format)
{
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(format)) {
        if (const void* bytes = GlobalLock(data)) {
            if (format == CF_UNICODETEXT) {
                text = static_cast<const wchar_t*>(bytes);
            } else {
                const char* ansi = static_cast<const char*>(bytes);
                int n = MultiByteToWideChar(CP_THREAD_ACP, 0, ansi, -1, nullptr, 0);
                text.resize(n > 0 ? n - 1 : 0);
                MultiByteToWideChar(CP_THREAD_ACP, 0, ansi, -1, text.data(), n);
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

VS_FIXEDFILEINFO Version(WORD major, WORD minor, WORD build, WORD revision)
{
    VS_FIXEDFILEINFO info = {};
    info.dwFileVersionMS = MAKELONG(minor, major);
    info.dwFileVersionLS = MAKELONG(revision, build);
    return info;
}

}  // namespace

TEST(AboutDlgRules, VersionLinesModuleLinesAndBanners)
{
    EXPECT_EQ(L"Version 3.01 (3.1.0.5)", CAboutDlg::VersionLine(Version(3, 1, 0, 5)));
    EXPECT_EQ(L"Version 10.12 (10.12.345.6)", CAboutDlg::VersionLine(Version(10, 12, 345, 6)));
    EXPECT_EQ(L"3.1.0.5", CAboutDlg::FileVersionText(Version(3, 1, 0, 5)));
    // A module without version information copies as a line with two tabs in a row.
    EXPECT_EQ(L"Gavelin.exe\t3.1.0.5\tC:\\Gavelin\\Gavelin.exe\nplain.dll\t\tC:\\plain.dll\n",
              CAboutDlg::ModulesText({{L"Gavelin.exe", L"C:\\Gavelin\\Gavelin.exe", L"3.1.0.5"},
                                      {L"plain.dll", L"C:\\plain.dll", L""}}));
    EXPECT_EQ(L"", CAboutDlg::ModulesText({}));
    const std::pair<int, UINT> banners[] = {{96, 311}, {120, 260}, {144, 262}, {192, 264}, {240, 267},
                                            {72, 311}, {200, 311}, {288, 267}};
    for (const auto& [dpi, id] : banners) EXPECT_EQ(id, CAboutDlg::BannerForDpi(dpi)) << dpi;
}

TEST(AboutDlgRules, TheWebAddressIsOneOfOurOwn)
{
    const std::wstring address = CAboutDlg::WebAddress();
    EXPECT_EQ(0u, address.find(L"https://")) << address;
    // A reserved example domain: it names nobody's product or company.
    EXPECT_NE(std::wstring::npos, address.find(L".example.org/")) << address;
}

TEST(AboutDlg, ShowsTheVersionTheCopyrightAndTheModulesAndCopiesThem)
{
    ClipboardTurn turn;
    ASSERT_TRUE(turn.IsTaken());
    CAboutDlg dialog;
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"Gavelin のバージョン情報", Text(hwnd));
    CFileVersionInfo version;
    ASSERT_TRUE(version.Load(nullptr));
    const VS_FIXEDFILEINFO* fixed = version.GetFixedFileInfo();
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ(CAboutDlg::VersionLine(*fixed), ItemText(hwnd, IDC_ABOUT_VERSION));
    EXPECT_EQ(0u, ItemText(hwnd, IDC_ABOUT_VERSION).find(L"Version "));
    EXPECT_EQ(version.GetStringValue(L"LegalCopyright"), ItemText(hwnd, IDC_ABOUT_COPYRIGHT));
    EXPECT_FALSE(ItemText(hwnd, IDC_ABOUT_COPYRIGHT).empty());

    // The link carries the address; it is not followed here.
    LITEM item = {};
    item.mask = LIF_ITEMINDEX | LIF_URL;
    item.iLink = 0;
    ASSERT_TRUE(SendDlgItemMessageW(hwnd, IDC_ABOUT_LINK, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(CAboutDlg::WebAddress(), item.szUrl);

    // The banner spans the client width from the left edge.
    RECT client = {}, banner = {};
    GetClientRect(hwnd, &client);
    GetClientRect(GetDlgItem(hwnd, IDC_ABOUT_BANNER), &banner);
    EXPECT_EQ(client.right, banner.right);
    EXPECT_NE(0, SendDlgItemMessageW(hwnd, IDC_ABOUT_BANNER, STM_GETIMAGE, IMAGE_BITMAP, 0));

    // One row per module of this process, this test program first.
    HWND list = GetDlgItem(hwnd, IDC_ABOUT_MODULES);
    std::vector<ModuleEntry> modules;
    ASSERT_TRUE(CAboutDlg::EnumModules(modules));
    ASSERT_GE(modules.size(), 3u);
    EXPECT_EQ(static_cast<int>(modules.size()), ListView_GetItemCount(list));
    wchar_t cell[MAX_PATH] = {};
    ListView_GetItemText(list, 0, 0, cell, MAX_PATH);
    EXPECT_EQ(L"dialogs_tests.exe", std::wstring(cell));
    ListView_GetItemText(list, 0, 1, cell, MAX_PATH);
    EXPECT_EQ(CAboutDlg::FileVersionText(*fixed), std::wstring(cell));
    bool kernel = false;
    for (const ModuleEntry& module : modules) kernel = kernel || lstrcmpiW(module.Name.c_str(), L"kernel32.dll") == 0;
    EXPECT_TRUE(kernel);

    // Copy lists the modules loaded at the click, as text in both forms, in place of another program's formatted copy.
    ASSERT_TRUE(PutFormattedCopyOnClipboard(L"ほかのプログラムの文書"));
    Click(hwnd, IDC_ABOUT_COPY);
    EXPECT_FALSE(ClipboardOffers(L"HTML Format"));
    EXPECT_FALSE(ClipboardOffers(L"Rich Text Format"));
    const std::wstring copied = ClipboardText(CF_UNICODETEXT);
    std::vector<ModuleEntry> now;
    CAboutDlg::EnumModules(now);
    EXPECT_EQ(CAboutDlg::ModulesText(now), copied);
    EXPECT_EQ(0u, copied.find(L"dialogs_tests.exe\t" + CAboutDlg::FileVersionText(*fixed) + L"\t")) << copied;
    EXPECT_EQ(copied, ClipboardText(CF_TEXT));

    // While another program holds the clipboard, the copy says so in an error box over the about box, and the
    // clipboard keeps what it held.
    {
        OpenedDialogRecorder errors(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE);
        ClipboardHolder other(ClipboardHolder::When::Now);
        Click(hwnd, IDC_ABOUT_COPY);
        other.Release();
        EXPECT_EQ(std::vector<std::wstring>{L"クリップボードにコピーできませんでした。"}, errors.texts);
        EXPECT_EQ(std::vector<HWND>{hwnd}, errors.owners);
    }
    EXPECT_EQ(copied, ClipboardText(CF_UNICODETEXT));
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
}
