/*
 * Helps GUI tests drive the program: it clears the program's registry keys and its autorun value,
 * starts the program and waits until its folder tree has listed the hosts, exits it through its
 * menu command, and waits for the host list to show a given number of rows. The main window that
 * Start returns is what Exit and WaitForHostList are given.
 */
#include "ProgramFixture.h"

#include "app/AppRules.h"
#include "res/Resource.h"
#include "support/TestPaths.h"

void ProgramFixture::ClearProductKeys()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Tanwick\\Gavelin 2015");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Tanwick\\Gavelin 2010");
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, kAutorunValueName);
        RegCloseKey(run);
    }
}

// An empty path starts the built Gavelin.exe from the bin folder.
HWND ProgramFixture::Start(GuiDriver::Program& program, const std::wstring& arguments, const std::wstring& path)
{
    EXPECT_EQ(S_OK, program.Start(path.empty() ? BinPath(L"Gavelin.exe") : path, arguments));
    HWND main = program.WaitForMainWindow(kWait);
    DWORD code = 0;
    // With no main window, the failure reports the process's exit code and whether the
    // single-instance mutex can still be opened.
    if (!main && GetExitCodeProcess(program.Process(), &code)) {
        ADD_FAILURE() << "no main window; the program's exit code " << code << ", mutex "
                      << (OpenMutexW(SYNCHRONIZE, FALSE, kSingleInstanceName) ? "held" : "free");
    }
    HWND tree = main ? GuiDriver::FindControl(main, IDW_FOLDER_TREE) : nullptr;
    if (main) {
        EXPECT_NE(nullptr, tree) << "the main window has no folder tree";
    }
    if (tree) {
        // The host listing counts as done once the tree's selected path is the expected two-level
        // one.
        EXPECT_TRUE(WaitFor([&] {
            return GuiDriver::ReadSelectedTreePath(tree) == std::vector<std::wstring>{L"Gavelin", L"すべてのホスト"};
        })) << "the program did not list its hosts";
    }
    return main;
}

DWORD ProgramFixture::Exit(GuiDriver::Program& program, HWND main)
{
    EXPECT_TRUE(GuiDriver::SendCommand(main, ID_APP_EXIT));
    DWORD code = 99;
    EXPECT_TRUE(program.WaitForExit(kWait, code));
    return code;
}

bool ProgramFixture::WaitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    return GuiDriver::WaitUntil(condition, timeoutMs);
}

HWND ProgramFixture::WaitForHostList(HWND main, size_t count, std::vector<std::wstring>& names)
{
    HWND list = GuiDriver::FindControl(main, IDW_PANE_FIRST);
    // The names are refilled from each row's first cell on every poll, so after a timeout they
    // hold the last read. Null is returned when the list is missing or never reaches the count.
    const bool listed = list && WaitFor([&] {
        names.clear();
        for (const auto& row : GuiDriver::ReadList(list, 1)) names.push_back(row[0]);
        return names.size() == count;
    });
    return listed ? list : nullptr;
}
