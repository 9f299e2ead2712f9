/*
 * Tests two dialogs through the dialog driver's simulated input. The run-program dialog offers the
 * command-line history kept in CAppConfig in its combo box and writes that history back on OK. The
 * grouping-item dialog fills its combo from an asset master's keys, group by group in display
 * order, and returns the chosen key's id. Each test builds settings or a master, creates the
 * dialog with Create before using its window handle, drives the controls, and then reads the
 * result, result text or history.
 */
#include "dialogs/CreateProcessDlg.h"
#include "testing/DialogDriver.h"
#include "dialogs/GroupingItemSelectDlg.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

using namespace DialogDriver;

namespace {

// Copies the history out through GetCreateProcessMRU's out parameter, so a test can compare it
// with an expected vector in one expression.
std::vector<std::wstring> History(const CAppConfig& settings)
{
    std::vector<std::wstring> list;
    settings.GetCreateProcessMRU(list);
    return list;
}

// Runs the dialog on the settings with a typed text (or a chosen item) and OK.
std::wstring RunWith(CAppConfig& settings, const std::wstring& typed)
{
    // Each call builds a fresh dialog on the same settings object, so repeated calls add to the
    // history like successive runs of the dialog.
    CCreateProcessDlg dialog(settings);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failure is recorded and the steps still run.
    EXPECT_TRUE(dialog.Create());
    TypeInto(dialog.m_hWnd, IDC_COMMAND_LINE, typed);
    Click(dialog.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    // The result text is the trimmed command line, not the raw text typed: "  b.exe\t" comes back
    // as "b.exe".
    return dialog.GetResultText();
}

}  // namespace

TEST(CreateProcessDlg, OkIsEnabledByTypingOrChoosingAndTheHistoryIsOffered)
{
    CAppConfig settings;
    settings.SetCreateProcessMRU({L"notepad.exe", L"cmd /c dir"});
    CCreateProcessDlg dialog(settings);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    // The combo lists the history in its stored order, with the first entry being the most recent.
    EXPECT_EQ((std::vector<std::wstring>{L"notepad.exe", L"cmd /c dir"}), ComboItems(hwnd, IDC_COMMAND_LINE));
    EXPECT_EQ(L"", ItemText(hwnd, IDC_COMMAND_LINE));
    // With the edit empty, OK is disabled.
    EXPECT_FALSE(IsEnabled(hwnd, IDOK));
    TypeInto(hwnd, IDC_COMMAND_LINE, L"x");
    EXPECT_TRUE(IsEnabled(hwnd, IDOK));
    // Clearing the text disables OK again, so OK follows the current text, not whether anything
    // was ever typed.
    Clear(hwnd, IDC_COMMAND_LINE);
    EXPECT_FALSE(IsEnabled(hwnd, IDOK));
    // Choosing item 1 ("cmd /c dir") fills the edit and enables OK just as typing does.
    SelectComboItem(hwnd, IDC_COMMAND_LINE, 1);
    EXPECT_TRUE(IsEnabled(hwnd, IDOK));
    Click(hwnd, IDCANCEL);
    // Cancel writes nothing back: the history is exactly what was set.
    EXPECT_EQ((std::vector<std::wstring>{L"notepad.exe", L"cmd /c dir"}), History(settings));
}

TEST(CreateProcessDlg, TheTrimmedCommandLineGoesToTheTopOfTheHistoryOnce)
{
    CAppConfig settings;
    settings.SetCreateProcessMRU({L"a.exe", L"b.exe", L"c.exe"});
    // "  b.exe\t" trims to "b.exe", which was second. It moves to the top and its old place is
    // dropped, giving b, a, c.
    EXPECT_EQ(L"b.exe", RunWith(settings, L"  b.exe\t"));
    EXPECT_EQ((std::vector<std::wstring>{L"b.exe", L"a.exe", L"c.exe"}), History(settings));
    // Letter case does not make a second entry.
    EXPECT_EQ(L"A.EXE", RunWith(settings, L"A.EXE"));
    // "A.EXE" matches "a.exe" apart from case, so it replaces that entry at the top with the new
    // spelling instead of adding one: A.EXE, b.exe, c.exe.
    EXPECT_EQ((std::vector<std::wstring>{L"A.EXE", L"b.exe", L"c.exe"}), History(settings));
    // Blanks only: OK works and the empty command line is kept at the top.
    EXPECT_EQ(L"", RunWith(settings, L"   "));
    // The empty string matches no entry, so the list grows to four.
    EXPECT_EQ((std::vector<std::wstring>{L"", L"A.EXE", L"b.exe", L"c.exe"}), History(settings));
}

TEST(CreateProcessDlg, TheHistoryKeepsElevenEntries)
{
    CAppConfig settings;
    std::vector<std::wstring> full;
    // Eleven entries, p0 to p10, fill the history exactly.
    for (int i = 0; i < 11; ++i) full.push_back(L"p" + std::to_wstring(i));
    settings.SetCreateProcessMRU(full);
    RunWith(settings, L"new");
    std::vector<std::wstring> expected{L"new"};
    // Expected is "new" followed by p0 through p9. The range full.end() - 1 leaves out p10, the
    // oldest entry, which the new one pushes off.
    expected.insert(expected.end(), full.begin(), full.end() - 1);
    EXPECT_EQ(expected, History(settings));
}

namespace {

// Builds a master with three keys and display orders for two groups. Group 2's positions are
// pushed out of order, and group 1 refers to an id that has no key, so the listing has to sort and
// filter.
CAssetMasterDB MasterData()
{
    CAssetMasterDB master;
    auto key = [&](const wchar_t* id, const wchar_t* name) {
        CAssetKey k;
        k.Id = id;
        k.Name = name;
        master.Keys[id] = k;
    };
    key(L"OSName", L"OS 名");
    key(L"OSVersion", L"OS バージョン");
    key(L"Manufacturer", L"製造元");
    auto order = [&](DWORD group, LONG position, const wchar_t* id) {
        // Each group's list keeps push order; the entry only carries its position, so any ordering
        // by position happens in ListItems.
        master.DisplayOrders[group].push_back({group, position, id});
    };
    // Position 1 is added before position 0, so a listing in push order would put OSVersion before
    // OSName.
    order(2, 1, L"OSVersion");
    order(2, 0, L"OSName");
    order(1, 0, L"Manufacturer");
    order(1, 1, L"Missing");  // no such key: left out
    return master;
}

}  // namespace

TEST(GroupingItemSelectDlg, ListsTheKeysGroupByGroupInDisplayOrder)
{
    // Pairs are (display name, id). Group 1 comes before group 2, and within a group entries
    // follow position: Manufacturer, then OSName (0), then OSVersion (1). "Missing" has no key and
    // produces no pair.
    auto items = CGroupingItemSelectDlg::ListItems(MasterData());
    std::vector<std::pair<std::wstring, std::wstring>> expected{
        {L"製造元", L"Manufacturer"}, {L"OS 名", L"OSName"}, {L"OS バージョン", L"OSVersion"}};
    EXPECT_EQ(expected, items);
}

TEST(GroupingItemSelectDlg, PreselectsTheCurrentItemAndNeedsANewChoiceForOk)
{
    CAssetMasterDB master = MasterData();
    CGroupingItemSelectDlg dialog(master);
    // m_keyId is set before Create so that initialization can preselect the matching item.
    dialog.m_keyId = L"OSName";
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ((std::vector<std::wstring>{L"製造元", L"OS 名", L"OS バージョン"}), ComboItems(hwnd, IDC_GROUPING_ITEM));
    // Index 1 is "OS 名", the item for OSName in the listing order.
    EXPECT_EQ(1, SendDlgItemMessageW(hwnd, IDC_GROUPING_ITEM, CB_GETCURSEL, 0, 0));
    // OK stays disabled while the current item is selected; choosing a different item (index 2,
    // OSVersion) enables it.
    EXPECT_FALSE(IsEnabled(hwnd, IDOK));
    SelectComboItem(hwnd, IDC_GROUPING_ITEM, 2);
    EXPECT_TRUE(IsEnabled(hwnd, IDOK));
    Click(hwnd, IDOK);
    // The result is the key's id, not its display name.
    EXPECT_EQ(L"OSVersion", dialog.GetResultText());
}

TEST(GroupingItemSelectDlg, ComparesTheCurrentIdWithCaseAndKeepsItWithoutSelection)
{
    CAssetMasterDB master = MasterData();
    CGroupingItemSelectDlg dialog(master);
    // "osname" differs from "OSName" only in letter case; the match is case sensitive, so no item
    // is selected and CB_GETCURSEL gives CB_ERR.
    dialog.m_keyId = L"osname";
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(CB_ERR, SendDlgItemMessageW(dialog.m_hWnd, IDC_GROUPING_ITEM, CB_GETCURSEL, 0, 0));
    // Sending IDOK as a WM_COMMAND reaches the dialog's handler without going through the button.
    SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(IDOK, dialog.GetResult());
    // With nothing selected, OK returns the id the dialog was given, unchanged.
    EXPECT_EQ(L"osname", dialog.GetResultText());

    CGroupingItemSelectDlg cancelled(master);
    cancelled.m_keyId = L"OSName";
    ASSERT_TRUE(cancelled.Create());
    SelectComboItem(cancelled.m_hWnd, IDC_GROUPING_ITEM, 0);
    Click(cancelled.m_hWnd, IDCANCEL);
    // A new choice followed by Cancel leaves the result text as the original id.
    EXPECT_EQ(L"OSName", cancelled.GetResultText());
}
