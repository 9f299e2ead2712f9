#pragma once
#include <windows.h>

#include "testing/GuiDriver.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The common ground of the tests that start the real Gavelin.exe and drive it as a user would. The program and the
// test share the prefix's own HKEY_CURRENT_USER, so each case starts from an empty product key and removes it again.
class ProgramFixture : public ::testing::Test {
public:
    // How long a step waits for the program.
    static constexpr DWORD kWait = 60000;

protected:
    void SetUp() override { ClearProductKeys(); }
    void TearDown() override { ClearProductKeys(); }

    // The product's keys of both editions and its Run value.
    static void ClearProductKeys();

    // Starts the program (the build's Gavelin.exe unless a path is given) and waits for its main window, then until
    // the program has listed its hosts for the first time. The window answers before that, and the first listing
    // builds the tree anew (every node handle read before it is then stale, and a walk of the tree meets freed or
    // reused nodes) and selects the all-hosts node (undoing a selection made before it). Null when no window came.
    static HWND Start(GuiDriver::Program& program, const std::wstring& arguments = L"",
                      const std::wstring& path = L"");
    // Ends the program through its exit command; its exit code (99 when it did not end in time).
    [[nodiscard]] static DWORD Exit(GuiDriver::Program& program, HWND main);

    // Waits until the condition holds, at most the time, handling this thread's messages meanwhile.
    static bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = kWait);
    // The host list of the main window once it shows that many rows, with their names in row order; null when it
    // did not within the time.
    static HWND WaitForHostList(HWND main, size_t count, std::vector<std::wstring>& names);
};
