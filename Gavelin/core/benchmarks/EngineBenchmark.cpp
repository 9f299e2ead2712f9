// Runs 10,000 action items through a power module that answers at once (the test plug-in kit's module beside the
// program), with 1, 2, 4, 8 and 15 workers, the action log off and on by turns, and prints items per second and
// microseconds per item and the ratio of log on to log off, beside the bare cost of one plug-in call and of one log
// line (from 1 to 15 threads at once). Each figure's first round is a request phase, so that a wineserver trace of the
// run gives its requests per item (tools/bench.sh --requests EngineBenchmark [items] [rounds]). Run with
// tools/bench.sh EngineBenchmark [items] [rounds].
#include "support/RequestPhase.h"
#include "support/TestPaths.h"
#include "engine/ActionLogFileWriter.h"
#include "engine/ActionManager.h"

#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"

#include "base/Guid.h"
#include "base/Text.h"
#include "base/Thread.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The kit module that tests/engine puts into benchmarks/GavelinModule.
const wchar_t* const kBenchmarkModuleId = L"{2B0D3F4E-6A71-4C0B-9E55-0D8A9C3B1F31}";

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

struct CallerArg {
    const CGavelinModule* module;
    int calls;
};

unsigned __stdcall CallerThread(void* argument)
{
    const CallerArg* arg = static_cast<const CallerArg*>(argument);
    ModuleTarget target = {};
    target.HostName = L"pc";
    ModuleRequest request = {};
    request.Size = kModuleRequestSize;
    request.InputText = L"";
    for (int i = 0; i < arg->calls; ++i) arg->module->Shutdown(&target, L"", &request);
    return 0;
}

// Runs `count` threads of the procedure and waits for all of them.
void RunThreads(int count, ThreadProcedure procedure, void* argument)
{
    std::vector<ScopedHandle> threads(static_cast<size_t>(count));
    std::vector<HANDLE> handles;
    for (auto& thread : threads) {
        if (SUCCEEDED(StartThread(procedure, argument, thread))) handles.push_back(thread.Get());
    }
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
}

constexpr int kLinesPerWriter = 200;

struct WriterArg {
    std::wstring folder;
    CActionItem item;
};

unsigned __stdcall WriterThread(void* argument)
{
    const WriterArg* arg = static_cast<const WriterArg*>(argument);
    for (int i = 0; i < kLinesPerWriter; ++i) CActionLogFileWriter(arg->folder.c_str(), 10).Write(arg->item);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int itemCount = argc > 1 ? atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    CPluginManagerSet plugins;
    plugins.LoadAll();
    GUID moduleId = GUID_NULL;
    GuidFromString(kBenchmarkModuleId, &moduleId);
    const CGavelinModule* module = plugins.ModuleManager.Lookup(moduleId);
    if (!module || !module->Shutdown) {
        fwprintf(stderr, L"the kit module is not beside the benchmark (GavelinModule\\EngineBenchmarkModule.dll)\n");
        return 2;
    }
    SetEnvironmentVariableW(L"GAVELIN_TEST_PLUGIN_LOG", nullptr);  // the kit records nothing

    std::vector<CHost> hosts(static_cast<size_t>(itemCount));
    for (int i = 0; i < itemCount; ++i) {
        CreateGuid(hosts[i].HostId);
        hosts[i].DisplayName = Format(L"ホスト%05d", i);
        hosts[i].HostName = Format(L"pc%05d", i);
        hosts[i].IPAddress = 0x0A000000 | static_cast<DWORD>(i);
        hosts[i].ModuleId = moduleId;
    }
    ScratchFolder scratch;
    CAssetMasterDB assets;

    // Bare costs: one plug-in call, one log line.
    {
        ModuleTarget target = {};
        target.HostName = L"pc";
        ModuleRequest request = {};
        request.Size = kModuleRequestSize;
        request.InputText = L"";
        BeginRequestPhase("bare plug-in call");
        const LARGE_INTEGER start = Now();
        for (int i = 0; i < itemCount; ++i) module->Shutdown(&target, L"", &request);
        const LARGE_INTEGER end = Now();
        EndRequestPhase("bare plug-in call", static_cast<unsigned long long>(itemCount));
        wprintf(L"bare plug-in call: %.2f us\n", Seconds(start, end) * 1e6 / itemCount);

        const int lines = std::min(itemCount, 2000);
        CActionItem item;
        item.Host = hosts[0];
        BeginRequestPhase("bare log line");
        const LARGE_INTEGER logStart = Now();
        for (int i = 0; i < lines; ++i) CActionLogFileWriter(scratch.Path(L"bare").c_str(), 10).Write(item);
        const LARGE_INTEGER logEnd = Now();
        EndRequestPhase("bare log line", static_cast<unsigned long long>(lines));
        wprintf(L"bare log line (main thread): %.2f us\n", Seconds(logStart, logEnd) * 1e6 / lines);
    }

    // The plug-in alone, called from 1 to 15 threads at once: the floor of the engine's figures.
    for (int threads : {1, 2, 4, 8, 15}) {
        CallerArg arg{module, itemCount / threads};
        const LARGE_INTEGER start = Now();
        RunThreads(threads, CallerThread, &arg);
        wprintf(L"plug-in calls from %d threads: %.1f us per call\n", threads,
                Seconds(start, Now()) * 1e6 / (arg.calls * threads));
    }

    // The log alone: lines written by 1 to 15 threads at once, 200 each.
    for (int threads : {1, 2, 4, 8, 15}) {
        WriterArg arg{scratch.Path(Format(L"threads-%d", threads)), CActionItem()};
        arg.item.Host = hosts[0];
        const LARGE_INTEGER start = Now();
        RunThreads(threads, WriterThread, &arg);
        wprintf(L"log lines from %d threads: %.1f us per line\n", threads,
                Seconds(start, Now()) * 1e6 / (kLinesPerWriter * threads));
    }
    wprintf(L"\n");

    // Log off and on run by turns, round by round, so that the load of the machine meanwhile weighs on both alike.
    wprintf(L"%d items, best of %d rounds, log off and on by turns\n", itemCount, rounds);
    wprintf(L"| workers | log | items/s | us/item |\n");
    const DWORD workerCounts[] = {1, 2, 4, 8, 15};
    double itemsPerSecond[2][ARRAYSIZE(workerCounts)] = {};
    for (size_t w = 0; w < ARRAYSIZE(workerCounts); ++w) {
        const DWORD workers = workerCounts[w];
        double best[2] = {};
        for (int round = 0; round < rounds; ++round) {
            for (DWORD log : {0u, 1u}) {
                const std::string phase =
                    "engine, " + std::to_string(workers) + " workers, log " + (log ? "on" : "off");
                CAppConfig config;
                config.ActionThreads = workers;
                config.EnableActionLog = log;
                config.LogOutputFolder = scratch.Path(Format(L"log-%lu-%lu-%d", workers, log, round));
                CActionManager manager(&config, &plugins.ModuleManager, &plugins.SenderManager,
                                       &plugins.ControllerManager, &assets);
                manager.AddAction(3, hosts, nullptr);
                if (round == 0) BeginRequestPhase(phase.c_str());
                const LARGE_INTEGER start = Now();
                manager.Start();
                manager.Wait();
                const double seconds = Seconds(start, Now());
                if (round == 0) EndRequestPhase(phase.c_str(), static_cast<unsigned long long>(itemCount));
                if (best[log] == 0 || seconds < best[log]) best[log] = seconds;
                if (manager.GetStartedItemCount() != static_cast<UINT>(itemCount) || manager.HasFailedItem()) {
                    fwprintf(stderr, L"the run did not finish every item\n");
                    return 1;
                }
                if (log && manager.GetActionLogCounts().Written != static_cast<UINT>(itemCount)) {
                    fwprintf(stderr, L"the run did not log every item\n");
                    return 1;
                }
                CActionLogFileWriter(config.LogOutputFolder.c_str(), 10).Clear();
            }
        }
        for (DWORD log : {0u, 1u}) {
            itemsPerSecond[log][w] = itemCount / best[log];
            wprintf(L"| %lu | %ls | %.0f | %.1f |\n", workers, log ? L"on" : L"off", itemCount / best[log],
                    best[log] * 1e6 / itemCount);
        }
    }
    wprintf(L"\nlog on against log off, items/s:");
    for (size_t w = 0; w < ARRAYSIZE(workerCounts); ++w) {
        wprintf(L" %lu workers %.2f%ls", workerCounts[w], itemsPerSecond[1][w] / itemsPerSecond[0][w],
                w + 1 < ARRAYSIZE(workerCounts) ? L"," : L"\n");
    }
    return 0;
}
