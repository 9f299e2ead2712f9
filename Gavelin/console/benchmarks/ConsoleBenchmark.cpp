// The console's main job at scale: a store of 10,000 hosts (the store benchmark's hosts, all in group A), "/ON:group A"
// run by the console object through a sender that answers at once (the test plug-in kit's, beside the program), the
// store under a scratch key of HKEY_CURRENT_USER and the output to NUL. Prints the time to the first result line, the
// total time, and the registry calls per host of the run, beside the time and calls of the store read that the run
// needs (the group's host keys), which bounds the run's total. The run and the read are request phases (per host)
// for tools/bench.sh --requests.
//
//   tools/bench.sh ConsoleBenchmark [hosts] [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Guid.h"
#include "base/RegKeyEx.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "console/GavelinConsole.h"
#include "store/GavelinRegistryDB.h"
#include "benchstore/BenchmarkStore.h"

#include "support/RequestPhase.h"
#include "support/ScratchRegistry.h"

namespace {

// The kit sender that this folder's CMakeLists.txt puts into benchmarks/MagicPacketSender.
const wchar_t* const kBenchmarkSenderId = L"{8B6F3B0E-5C1D-4E0B-9A57-2C3D4E5F6074}";

const char* const kRunPhase = "console /ON:group A, per host";
const char* const kFirstLinePhase = "console /ON:group A until its first result line";
const char* const kReadPhase = "store read of the run's hosts alone, per host";

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Notes when the first item finishes, which is when the console writes its first result line.
class TimedConsole : public CGavelinConsole {
public:
    void OnActionEvent(ActionEvent event, UINT itemIndex) override
    {
        CGavelinConsole::OnActionEvent(event, itemIndex);
        if (event != ActionEventItemFinished || m_first.QuadPart) return;
        m_first = Now();
        EndRequestPhase(kFirstLinePhase, 1);
    }
    LARGE_INTEGER First() const { return m_first; }

private:
    LARGE_INTEGER m_first = {};
};

} // namespace

int main(int argc, char** argv)
{
    const int hostCount = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    ScratchRegistry scratch;
    CAppConfig settings;
    settings.EnableActionLog = 0;
    settings.MagicPacketSenders.clear();
    CMagicPacketSenderSetting entry;
    GuidFromString(kBenchmarkSenderId, &entry.SenderId);
    settings.MagicPacketSenders.push_back(entry);
    if (FAILED(settings.SaveToRegistry())) {
        printf("the settings could not be saved\n");
        return 1;
    }
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) {
        data = BenchmarkGroups();
        return S_OK;
    });
    CGavelinData data = MakeBenchmarkStore(hostCount, [](int) { return DWORD(1); });
    if (FAILED(store.Initialize()) || FAILED(store.ImportAll(data))) {
        printf("the store could not be built\n");
        return 1;
    }

    printf("GavelinConsole /ON:group A: %d hosts in group A (%d placements, %d asset properties each), "
           "a sender that answers at once, 2 workers, output to NUL\n",
           hostCount, kBenchmarkPlacements, kBenchmarkAssetProperties);
    printf("%-6s %14s %12s %16s %10s %14s %16s\n", "round", "first line ms", "total ms", "reg calls/host",
           "exit code", "read alone ms", "reg calls/host");
    for (int round = 1; round <= rounds; ++round) {
        // What the run has to read, read alone: the group's host keys, as the console reads them.
        double readMs = 0;
        unsigned long long readCalls = 0;
        {
            CGavelinRegistryDB reader(kStoreVersion2015);
            std::vector<CHost> hosts;
            const unsigned long long before = RegistryFaultInjector::TotalCalls();
            const LARGE_INTEGER start = Now();
            BeginRequestPhase(kReadPhase);
            const HRESULT hr = reader.GetHostsByGroupMask(1, hosts, HostParts::Key);
            EndRequestPhase(kReadPhase, static_cast<unsigned long long>(hostCount));
            readMs = Milliseconds(start, Now());
            readCalls = RegistryFaultInjector::TotalCalls() - before;
            if (FAILED(hr) || hosts.size() != static_cast<size_t>(hostCount)) printf("the store read failed\n");
        }

        ScopedHandle output(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        TimedConsole console;
        console.SetOutputHandle(output.Get());
        const wchar_t* arguments[] = {L"GavelinConsole.exe", L"/ON:group", L"A"};
        const unsigned long long callsBefore = RegistryFaultInjector::TotalCalls();
        const LARGE_INTEGER start = Now();
        BeginRequestPhase(kRunPhase);
        BeginRequestPhase(kFirstLinePhase);
        const HRESULT exitCode = console.RunConsole(3, arguments);
        EndRequestPhase(kRunPhase, static_cast<unsigned long long>(hostCount));
        const LARGE_INTEGER end = Now();
        const unsigned long long calls = RegistryFaultInjector::TotalCalls() - callsBefore;
        printf("%-6d %14.1f %12.1f %16.1f %10ld %14.1f %16.1f\n", round, Milliseconds(start, console.First()),
               Milliseconds(start, end), static_cast<double>(calls) / hostCount, static_cast<long>(exitCode), readMs,
               static_cast<double>(readCalls) / hostCount);
        fflush(stdout);
        if (exitCode != 0) {
            // Exit code 1 means an item failed: such a run may never have reached the sender, so its times say
            // nothing about sending.
            printf("the run failed (exit code %ld): these figures are not those of a run that sends\n",
                   static_cast<long>(exitCode));
            return 1;
        }
    }
    return 0;
}
