// The console control handler against a run in this process whose plug-in holds every item until it is cancelled.
#include "console/GavelinConsole.h"

#include "harness/ConsoleHarness.h"

#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "kit/TestPluginLog.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "support/TestPaths.h"

#include "generated/ConsoleGateIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// A scratch user with three hosts of group A whose power module waits for the run's cancel event, one worker (so one
// item is held in the plug-in and two wait in the queue), the action log in a scratch folder, the output in a file.
class GatedUser {
public:
    GatedUser()
    {
        CAppConfig settings;
        settings.ActionThreads = 1;
        settings.EnableActionLog = 1;
        settings.SetLogOutputFolder(m_folder.Path(L"logs").c_str());
        EXPECT_EQ(S_OK, settings.SaveToRegistry());
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) {
            CGroup group;
            UuidCreate(&group.GroupId);
            group.GroupFlag = 1;
            data.Groups.push_back(group);
            return S_OK;
        });
        EXPECT_EQ(S_OK, store.Initialize());
        for (const wchar_t* name : {L"G1", L"G2", L"G3"}) {
            CHost host;
            host.DisplayName = name;
            host.HostName = name;
            host.GroupFlag = 1;
            host.IPAddress = 0x7F000001;
            EXPECT_EQ(S_OK, GuidFromString(kConsoleGateModuleId, &host.ModuleId));
            host.ModuleOption = L"WAITCANCEL=1&DELAY=30000";
            EXPECT_EQ(S_OK, store.AddHost(host));
        }
        Output.Reset(CreateFileW(m_folder.Path(L"out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(Output.IsValid());
    }

    std::wstring OutputText() const { return FromCodePage(ReadFileBytes(m_folder.Path(L"out.txt")), GetConsoleOutputCP()); }
    size_t LogLines() const
    {
        const std::string log = ReadFileBytes(m_folder.Path(L"logs\\ActionLog.log"));
        return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    }
    size_t PluginCalls() const { return m_plugins.Events(L"call").size(); }

    ScopedHandle Output;

private:
    ScratchRegistry m_registry;
    ScratchFolder m_folder;
    CTestPluginLog m_plugins{m_folder.Path(L"plugins.log")};
};

const wchar_t* const kOffGroupA[] = {L"GavelinConsole.exe", L"/OFF:group", L"A"};

// Tells the test when the first item has been handed to the executer.
class ObservedConsole : public CGavelinConsole {
public:
    void OnActionEvent(ActionEvent event, UINT itemIndex) override
    {
        CGavelinConsole::OnActionEvent(event, itemIndex);
        if (event == ActionEventItemUpdated) SetEvent(ItemRunning.Get());
    }

    ScopedHandle ItemRunning{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

struct ControlCase {
    const char* Name;
    DWORD Event;
    bool WaitsForTheRun;  // the process ends when the handler returns
};

TEST(ConsoleControlHandler, CancelsTheRunAndKeepsTheProcessUntilFinishedItemsArePrintedAndLogged)
{
    const ControlCase cases[] = {
        {"Ctrl+C", CTRL_C_EVENT, false},
        {"Ctrl+Break", CTRL_BREAK_EVENT, false},
        {"close", CTRL_CLOSE_EVENT, true},
        {"log-off", CTRL_LOGOFF_EVENT, true},
        {"shutdown", CTRL_SHUTDOWN_EVENT, true},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GatedUser user;
        HRESULT exitCode = E_PENDING;
        {
            ObservedConsole console;
            console.SetOutputHandle(user.Output.Get());
            SetConsoleControlTarget(&console);
            std::thread run([&] { exitCode = console.RunConsole(3, kOffGroupA); });
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(console.ItemRunning.Get(), 30000));

            EXPECT_TRUE(ConsoleCtrlHandler(c.Event));
            if (c.WaitsForTheRun) {
                // What the handler's return lets through is all that a closing console keeps.
                const std::wstring text = user.OutputText();
                EXPECT_EQ(1u, CountOf(text, L" 失敗 ")) << "the held item, ended by its cancelled wait";
                EXPECT_EQ(2u, CountOf(text, L" 中止 ")) << "the items that had not started";
                EXPECT_EQ(3u, user.LogLines());
            }
            run.join();
            SetConsoleControlTarget(nullptr);
        }
        EXPECT_EQ(1, exitCode) << "the held item failed";
        const std::wstring text = user.OutputText();
        EXPECT_EQ(3u, CountOf(text, L"\r\n"));
        EXPECT_EQ(2u, CountOf(text, L" 中止 "));
        EXPECT_EQ(1u, user.PluginCalls()) << "no plug-in call after the cancel";
    }
}

TEST(ConsoleControlHandler, ACtrlCBeforeTheRunIsSetUpCancelsTheRunWhenItComes)
{
    GatedUser user;
    HRESULT exitCode = E_PENDING;
    {
        CGavelinConsole console;
        console.SetOutputHandle(user.Output.Get());
        SetConsoleControlTarget(&console);
        // While the settings and the plug-ins load, no manager exists yet; the request must not be lost.
        EXPECT_TRUE(ConsoleCtrlHandler(CTRL_C_EVENT));
        exitCode = console.RunConsole(3, kOffGroupA);
        SetConsoleControlTarget(nullptr);
    }
    EXPECT_EQ(S_OK, exitCode) << "cancelled items are no failures";
    EXPECT_EQ(3u, CountOf(user.OutputText(), L" 中止 "));
    EXPECT_EQ(0u, user.PluginCalls()) << "no host was touched";
}

TEST(ConsoleControlHandler, WithoutARunReturnsAtOnce)
{
    SetConsoleControlTarget(nullptr);
    EXPECT_TRUE(ConsoleCtrlHandler(CTRL_CLOSE_EVENT));
    CGavelinConsole idle;
    SetConsoleControlTarget(&idle);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(ConsoleCtrlHandler(CTRL_SHUTDOWN_EVENT));
    EXPECT_LT(GetTickCount() - start, kControlEventGraceMs) << "no run is going, so nothing is waited for";
    SetConsoleControlTarget(nullptr);
}

} // namespace
