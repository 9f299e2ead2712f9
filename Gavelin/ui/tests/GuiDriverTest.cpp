#include "testing/GuiDriver.h"

#include <gtest/gtest.h>

namespace {

std::wstring Beside(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

}  // namespace

TEST(GuiDriver, FindsTheProgramsMainWindowReadsTreeAndListAndSendsCommands)
{
    GuiDriver::Program program;
    ASSERT_EQ(S_OK, program.Start(Beside(L"FakeGui.exe"), L""));
    HWND main = program.WaitForMainWindow(60000);
    ASSERT_NE(nullptr, main);

    HWND tree = GuiDriver::FindControl(main, 1045);
    ASSERT_NE(nullptr, tree);
    std::vector<GuiDriver::TreeNode> nodes = GuiDriver::ReadTree(tree);
    ASSERT_EQ(4u, nodes.size());
    const GuiDriver::TreeNode expected[] = {{0, L"すべてのホスト"}, {0, L"フォルダ"}, {1, L"東京"}, {1, L"大阪"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].depth, nodes[i].depth) << i;
        EXPECT_EQ(expected[i].text, nodes[i].text) << i;
    }

    HWND list = GuiDriver::FindControl(main, 59648);
    ASSERT_NE(nullptr, list);
    using Rows = std::vector<std::vector<std::wstring>>;
    EXPECT_EQ((Rows{{L"host-a", L"10.0.0.1"}, {L"ホストB", L"10.0.0.2"}}), GuiDriver::ReadList(list, 2));

    EXPECT_TRUE(GuiDriver::SendCommand(main, 32964));
    EXPECT_EQ((Rows{{L"host-a", L"10.0.0.1"}, {L"ホストB", L"10.0.0.2"}, {L"host-new", L"10.0.0.9"}}),
              GuiDriver::ReadList(list, 2));

    EXPECT_TRUE(GuiDriver::SendCommand(main, 57665));
    DWORD exitCode = 99;
    EXPECT_TRUE(program.WaitForExit(60000, exitCode));
    EXPECT_EQ(0u, exitCode);
}
