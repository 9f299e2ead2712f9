// The console reads the hosts of every option before the first item runs: every host of every option is acted on
// once, in the order a whole read queues them, and a read that fails on any host of any option acts on none.
#include "console/GavelinConsole.h"

#include "harness/ConsoleHarness.h"

#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "kit/TestPluginLog.h"
#include "store/GavelinRegistryDB.h"
#include "support/RawRegistry.h"
#include "support/ScratchRegistry.h"
#include "support/TestPaths.h"

#include "generated/ConsoleGateIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

const std::wstring kHostsPath = L"Software\\Tanwick\\Gavelin 2015\\Settings\\Hosts\\";

// A scratch user whose hosts are all served by the kit power module beside the program, which answers at once:
// host i is in group A, and every third host in group B too. The output goes to a file.
class ScratchUser {
public:
    ScratchUser(int hostCount, DWORD workers)
    {
        CAppConfig settings;
        settings.ActionThreads = workers;
        settings.EnableActionLog = 0;
        EXPECT_EQ(S_OK, settings.SaveToRegistry());
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) {
            for (int i = 0; i < 2; ++i) {
                CGroup group;
                UuidCreate(&group.GroupId);
                group.GroupFlag = 1u << i;
                data.Groups.push_back(group);
            }
            return S_OK;
        });
        EXPECT_EQ(S_OK, store.Initialize());
        CGavelinData data;
        for (int i = 0; i < hostCount; ++i) {
            CHost host;
            UuidCreate(&host.HostId);
            host.DisplayName = Format(L"H%03d", i);
            host.HostName = Format(L"h%03d", i);
            host.GroupFlag = i % 3 == 0 ? 0x3 : 0x1;
            host.IPAddress = 0x7F000001;
            EXPECT_EQ(S_OK, GuidFromString(kConsoleGateModuleId, &host.ModuleId));
            data.Hosts.push_back(host);
        }
        EXPECT_EQ(S_OK, store.ImportAll(data));
        // The order in which every read meets the hosts.
        EXPECT_EQ(S_OK, store.GetHosts(Order, HostParts::Key));
        Output.Reset(CreateFileW(m_folder.Path(L"out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(Output.IsValid());
    }

    std::wstring OutputText() const
    {
        return FromCodePage(ReadFileBytes(m_folder.Path(L"out.txt")), GetConsoleOutputCP());
    }
    // The host names the module was called for, in the order of the calls.
    std::vector<std::wstring> Called() const
    {
        std::vector<std::wstring> names;
        for (const auto& call : m_plugins.Events(L"call")) names.push_back(call.Get(L"HOSTNAME"));
        return names;
    }
    std::vector<std::wstring> NamesIn(DWORD group) const
    {
        std::vector<std::wstring> names;
        for (const auto& host : Order) {
            if (host.GroupFlag & group) names.push_back(host.HostName);
        }
        return names;
    }
    void Damage(size_t index) { DeleteRawValue(kHostsPath + GuidToString(Order[index].HostId), L"SyncBroadcastAddress"); }

    std::vector<CHost> Order;
    ScopedHandle Output;

private:
    ScratchRegistry m_registry;
    ScratchFolder m_folder;
    CTestPluginLog m_plugins{m_folder.Path(L"plugins.log")};
};

// Reads as the registry store does, and calls back at the start of the read and after each host it has handed on.
class WatchedStore : public CGavelinRegistryDB {
public:
    WatchedStore(std::function<void()> beforeRead, std::function<void()> afterHost)
        : CGavelinRegistryDB(kStoreVersion2015), m_beforeRead(std::move(beforeRead)), m_afterHost(std::move(afterHost))
    {
    }
    HRESULT ReadHostsByGroupMask(DWORD groupMask, HostParts parts, const HostSink& sink) override
    {
        m_beforeRead();
        return CGavelinRegistryDB::ReadHostsByGroupMask(groupMask, parts, [&](CHost& host) {
            const HRESULT hr = sink(host);
            if (SUCCEEDED(hr)) m_afterHost();
            return hr;
        });
    }

private:
    std::function<void()> m_beforeRead;
    std::function<void()> m_afterHost;
};

// Watches the read from inside it. A run that began while the read went on has printed its banner by the time the
// host that began it is handed on: the console then waits for that host's item to finish, so that whatever such a
// run did shows in the plug-in's calls, whatever the timing of its workers.
class WatchedConsole : public CGavelinConsole {
public:
    explicit WatchedConsole(const ScratchUser& user) : m_user(user) { SetOutputHandle(user.Output.Get()); }

    // Called at the start of each option's read, with the number of the read (1 for the first option).
    std::function<void(int)> BeforeRead = [](int) {};
    int HostsHandedOnInARun = 0;
    int Timeouts = 0;

    void OnActionEvent(ActionEvent event, UINT itemIndex) override
    {
        CGavelinConsole::OnActionEvent(event, itemIndex);
        if (event != ActionEventItemFinished) return;
        ++m_finished;
        SetEvent(m_itemFinished.Get());
    }

protected:
    std::unique_ptr<CGavelinDB> OpenStore() override
    {
        const int read = ++m_reads;
        return std::make_unique<WatchedStore>([this, read] { BeforeRead(read); }, [this] { AfterHost(); });
    }

private:
    void AfterHost()
    {
        ++m_given;
        if (m_user.OutputText().empty()) return;
        ++HostsHandedOnInARun;
        const DWORD start = GetTickCount();
        while (m_finished.load() < m_given) {
            if (GetTickCount() - start > 10000) {
                ++Timeouts;
                return;
            }
            WaitForSingleObject(m_itemFinished.Get(), 1000);
        }
    }

    const ScratchUser& m_user;
    int m_reads = 0;
    long m_given = 0;
    std::atomic<long> m_finished{0};
    ScopedHandle m_itemFinished{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

std::vector<std::wstring> Concat(std::vector<std::wstring> a, const std::vector<std::wstring>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ConsoleTargetRead, EveryHostOfEveryOptionIsActedOnOnceInTheOrderOfAWholeRead)
{
    const wchar_t* arguments[] = {L"GavelinConsole.exe", L"/OFF:group", L"A", L"/REBOOT:group", L"b"};
    for (DWORD workers : {1u, 2u}) {
        SCOPED_TRACE(workers);
        ScratchUser user(150, workers);
        CGavelinConsole console;
        console.SetOutputHandle(user.Output.Get());
        EXPECT_EQ(S_OK, console.RunConsole(5, arguments));

        const auto expected = Concat(user.NamesIn(0x1), user.NamesIn(0x2));
        ASSERT_EQ(expected.size(), 200u);
        auto called = user.Called();
        const std::wstring text = user.OutputText();
        EXPECT_EQ(200u, CountOf(text, L"\r\n"));
        EXPECT_EQ(150u, CountOf(text, L" 電源オフ "));
        EXPECT_EQ(50u, CountOf(text, L" 再起動 "));
        EXPECT_EQ(0u, text.find(L"Gavelin Console Utility")) << "the banner before every result line";
        if (workers == 1) {
            EXPECT_EQ(called, expected);
            // One worker: the lines in queue order too.
            size_t at = 0;
            for (const auto& name : expected) {
                at = text.find(L"(" + name + L")", at);
                ASSERT_NE(std::wstring::npos, at) << ToUtf8(name);
            }
        } else {
            auto sorted = expected;
            std::sort(sorted.begin(), sorted.end());
            std::sort(called.begin(), called.end());
            EXPECT_EQ(called, sorted);
        }
    }
}

TEST(ConsoleTargetRead, NoItemRunsUntilEveryOptionsHostsAreRead)
{
    ScratchUser user(6, 1);
    WatchedConsole console(user);
    const wchar_t* arguments[] = {L"GavelinConsole.exe", L"/OFF:group", L"A", L"/REBOOT:group", L"B"};
    EXPECT_EQ(S_OK, console.RunConsole(5, arguments));
    EXPECT_EQ(0, console.HostsHandedOnInARun) << "the run began before the read ended";
    EXPECT_EQ(0, console.Timeouts);
    EXPECT_EQ(user.Called(), Concat(user.NamesIn(0x1), user.NamesIn(0x2)));
}

struct HalfWayCase {
    const char* Name;
    std::vector<const wchar_t*> Arguments;
    int DamagedRead;     // the read (1 = the first option's) at whose start a host is damaged
    size_t DamagedHost;  // its place in the store's order
};

TEST(ConsoleTargetRead, AReadThatFailsHalfWayActsOnNoHost)
{
    // The failure is the exit code, nothing is printed (not even the banner) and the plug-in is never called: a
    // script that sees the code can take it that no host was powered off or rebooted.
    const HRESULT missing = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const HalfWayCase cases[] = {
        {"the first host", {L"/OFF:group", L"A"}, 1, 0},
        {"the third host, after two good ones", {L"/OFF:group", L"A"}, 1, 2},
        {"the last host", {L"/OFF:group", L"A"}, 1, 5},
        {"one that the second option's read meets, after all of the first option's",
         {L"/OFF:group", L"A", L"/REBOOT:group", L"B"}, 2, 0},
    };
    for (const HalfWayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchUser user(6, 1);
        WatchedConsole console(user);
        console.BeforeRead = [&](int read) {
            if (read == c.DamagedRead) user.Damage(c.DamagedHost);
        };
        std::vector<const wchar_t*> arguments = {L"GavelinConsole.exe"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        EXPECT_EQ(missing, console.RunConsole(static_cast<int>(arguments.size()), arguments.data()));
        EXPECT_EQ(0, console.HostsHandedOnInARun);
        EXPECT_EQ(0, console.Timeouts);
        EXPECT_EQ(std::vector<std::wstring>(), user.Called());
        EXPECT_EQ(L"", user.OutputText());
    }
}

} // namespace
