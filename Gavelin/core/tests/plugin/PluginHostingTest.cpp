/*
 * Tests for how the family managers and CPluginManagerSet find, validate, deduplicate and unload
 * plug-in DLLs. The kit DLLs sit in three folders beside the test program, and some of them are
 * built to fail in a particular way. After each load or unload, IsLoaded checks that nothing
 * skipped or unloaded stays mapped in the process. Other tests cover loading the same id twice,
 * folders that are missing, the order of unloading, fifteen threads calling one plug-in at once,
 * and the optional OEM resource library.
 */
#include "kit/TestPluginLog.h"
#include "PluginTestSupport.h"
#include "support/TestPaths.h"

#include "plugin/GavelinOEMResourceManager.h"
#include "plugin/PluginManagerSet.h"

#include "base/ResourceString.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

// The three family folders whose kit DLLs the tests enumerate.
const wchar_t* const kFolders[] = {L"MagicPacketSender", L"GavelinModule", L"VirtualMachineController"};

// Every file named *.dll in the three folders beside the test program.
std::vector<std::wstring> AllDllPaths()
{
    std::vector<std::wstring> paths;
    for (const wchar_t* folder : kFolders) {
        const std::wstring dir = CombinePath(GetProgramFolder(), folder);
        WIN32_FIND_DATAW found = {};
        // A folder that is missing makes FindFirstFileW fail, and that folder is simply skipped.
        // The scoped handle closes the search.
        ScopedFindHandle search(FindFirstFileW(CombinePath(dir, L"*.dll").c_str(), &found));
        if (!search) continue;
        do {
            paths.push_back(CombinePath(dir, found.cFileName));
        } while (FindNextFileW(search.Get(), &found));
    }
    return paths;
}

TEST(PluginHosting, LoadsUsablePluginsFromTheThreeFoldersAndSkipsTheRest)
{
    CPluginManagerSet plugins;
    ASSERT_EQ(plugins.LoadAll(), S_OK);

    // A file that does not load, lacks a required export, or whose information export answers anything but 0 is
    // simply absent; an optional export that is missing leaves its pointer null.
    struct Expected {
        const wchar_t* id;
        bool loaded;
    };
    // The entries marked true are the ones the manager must hold. The two twins share the TwinA
    // id, so the five true entries make up the count checked below.
    const Expected senders[] = {
        {kKitSenderId, true},
        {kKitSenderNoSendId, true},
        {kKitSenderNoSetupId, false},
        {kKitSenderInfoFailsId, false},
        {kKitSenderTwinAId, true},
        {kKitSenderMissingDependencyId, false},
        {kKitSenderLongTextsId, true},
        {kKitSenderUnterminatedId, true},
        {kKitSenderWithoutVersionId, false},
    };
    for (const auto& e : senders) {
        EXPECT_EQ(plugins.SenderManager.Lookup(KitId(e.id)) != nullptr, e.loaded) << ToUtf8(e.id);
    }
    EXPECT_EQ(plugins.SenderManager.GetCount(), 5u) << "the twins share one entry";

    const Expected modules[] = {
        {kKitModuleId, true},
        {kKitModuleNoInfoId, false},
        {kKitModuleInfoFailsId, false},
        {kKitModuleRequiredOnlyId, true},
    };
    for (const auto& e : modules) {
        EXPECT_EQ(plugins.ModuleManager.Lookup(KitId(e.id)) != nullptr, e.loaded) << ToUtf8(e.id);
    }
    EXPECT_EQ(plugins.ModuleManager.GetCount(), 2u);

    const Expected controllers[] = {
        {kKitControllerId, true},
        {kKitControllerNoOptionValueId, false},
        {kKitControllerInfoFailsId, false},
    };
    for (const auto& e : controllers) {
        EXPECT_EQ(plugins.ControllerManager.Lookup(KitId(e.id)) != nullptr, e.loaded) << ToUtf8(e.id);
    }
    EXPECT_EQ(plugins.ControllerManager.GetCount(), 1u);

    // A missing optional export leaves its pointer null, while the entry itself stays registered.
    EXPECT_NE(plugins.SenderManager.Lookup(KitId(kKitSenderId))->SendPacket, nullptr);
    EXPECT_EQ(plugins.SenderManager.Lookup(KitId(kKitSenderNoSendId))->SendPacket, nullptr);
    auto* requiredOnly = plugins.ModuleManager.Lookup(KitId(kKitModuleRequiredOnlyId));
    EXPECT_EQ(requiredOnly->Shutdown, nullptr);
    EXPECT_EQ(requiredOnly->FreeString, nullptr);
    EXPECT_NE(requiredOnly->ShowSetupDlg, nullptr);
    auto* module = plugins.ModuleManager.Lookup(KitId(kKitModuleId));
    for (auto proc : {module->Reboot, module->Shutdown, module->Logoff, module->Suspend, module->Hibernate,
                      module->Noop, module->CreateProcess, module->SendMessage, module->GetProperty}) {
        EXPECT_NE(proc, nullptr);
    }
    auto* controller = plugins.ControllerManager.Lookup(KitId(kKitControllerId));
    EXPECT_NE(controller->GetState, nullptr);
    EXPECT_NE(controller->GetOptionValue, nullptr);

    // What was skipped is not left loaded.
    for (const wchar_t* file : {L"KitSenderNoSetup.dll", L"KitSenderInfoFails.dll", L"KitSenderMissingDependency.dll",
                                L"KitSenderWithoutVersion.dll", L"NotALibrary.dll"}) {
        EXPECT_FALSE(IsLoaded(KitPath(L"MagicPacketSender", file))) << ToUtf8(file);
    }
    EXPECT_FALSE(IsLoaded(KitPath(L"GavelinModule", L"KitModuleNoInfo.dll")));
    EXPECT_FALSE(IsLoaded(KitPath(L"VirtualMachineController", L"KitControllerNoOptionValue.dll")));
}

TEST(PluginHosting, FilesThatAreNoUsableLibraryFailToLoad)
{
    struct Case {
        const wchar_t* folder;
        const wchar_t* file;
    } cases[] = {
        {L"MagicPacketSender", L"NotALibrary.dll"},
        {L"MagicPacketSender", L"KitSenderMissingDependency.dll"},
        {L"MagicPacketSender", L"NoSuchFile.dll"},
    };
    for (const auto& c : cases) {
        CMagicPacketSender sender;
        // A non-library file, a library whose dependency is missing and a path that does not exist
        // must all fail, and none of them may leave a module handle in the wrapper.
        EXPECT_TRUE(FAILED(sender.Load(KitPath(c.folder, c.file)))) << ToUtf8(c.file);
        EXPECT_FALSE(sender.Module.IsValid());
    }
    CMagicPacketSender missing;
    // A dependency that cannot be found is reported with the loader's own error, not with a
    // generic failure.
    EXPECT_EQ(missing.Load(KitPath(L"MagicPacketSender", L"KitSenderMissingDependency.dll")),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

TEST(PluginHosting, ALaterPluginWithTheSameIdReplacesTheEarlierAndFreesIt)
{
    const std::wstring twinA = KitPath(L"MagicPacketSender", L"KitSenderTwinA.dll");
    const std::wstring twinB = KitPath(L"MagicPacketSender", L"KitSenderTwinB.dll");
    CMagicPacketSenderManager senders;
    senders.LoadSenders();
    auto* twin = senders.Lookup(KitId(kKitSenderTwinAId));
    ASSERT_NE(twin, nullptr);
    // Which twin comes later depends on how the file system lists the folder; the other must be gone.
    EXPECT_NE(IsLoaded(twinA), IsLoaded(twinB));
    const HMODULE kept = IsLoaded(twinA) ? GetModuleHandleW(twinA.c_str()) : GetModuleHandleW(twinB.c_str());
    // The entry found under the shared id must hold the handle of the twin that stayed loaded.
    EXPECT_EQ(twin->Module.Get(), kept);
    senders.UnloadAll();
    EXPECT_FALSE(IsLoaded(twinA));
    EXPECT_FALSE(IsLoaded(twinB));
}

TEST(PluginHosting, ReloadingNeitherDuplicatesNorLeaks)
{
    const std::wstring moduleA = KitPath(L"GavelinModule", L"KitModule.dll");
    const std::wstring sender = KitPath(L"MagicPacketSender", L"KitSender.dll");
    {
        CGavelinModuleManager modules;
        modules.LoadModules();
        modules.LoadModules();  // adds again: each DLL replaces its earlier self
        // Loading modules again adds each DLL again, and each new copy replaces its earlier self,
        // so the count stays at 2.
        EXPECT_EQ(modules.GetCount(), 2u);
        CMagicPacketSenderManager senders;
        senders.LoadSenders();
        senders.LoadSenders();  // unloads first
        EXPECT_EQ(senders.GetCount(), 5u);

        std::vector<CMagicPacketSender*> list(1, nullptr);
        senders.GetAll(list);
        // The list held one null entry before the call and ends with 1 + 5 entries, because GetAll
        // appends.
        EXPECT_EQ(list.size(), 6u) << "GetAll appends to what the list held";
        EXPECT_EQ(list[0], nullptr);

        modules.UnloadAll();
        // If a replaced entry's handle had been kept instead of freed, the DLL would still be
        // loaded after UnloadAll.
        EXPECT_FALSE(IsLoaded(moduleA)) << "a reference of the first load stayed behind";
        EXPECT_EQ(modules.GetCount(), 0u);
        EXPECT_EQ(modules.Lookup(KitId(kKitModuleId)), nullptr);
        // Unloading the modules must not touch the separate sender manager.
        EXPECT_TRUE(IsLoaded(sender));
    }
    EXPECT_FALSE(IsLoaded(sender)) << "the manager's destructor unloads";
}

TEST(PluginHosting, MissingFoldersGiveEmptyManagers)
{
    ScratchFolder empty;
    CPluginManagerSet plugins;
    // A base folder without the three subfolders, and also an empty path, gives S_OK with every
    // manager empty.
    EXPECT_EQ(plugins.LoadAll(empty.Path()), S_OK);
    EXPECT_EQ(plugins.SenderManager.GetCount(), 0u);
    EXPECT_EQ(plugins.ModuleManager.GetCount(), 0u);
    EXPECT_EQ(plugins.ControllerManager.GetCount(), 0u);
    EXPECT_EQ(plugins.LoadAll(L""), S_OK);
    EXPECT_EQ(plugins.SenderManager.GetCount(), 0u);
}

// Controllers, then senders, then power modules go at the end; nothing of the three folders stays loaded.
TEST(PluginHosting, UnloadsInItsOrderAndLeavesNothingLoaded)
{
    ScratchFolder scratch;
    CTestPluginLog log(scratch.Path(L"plugins.log"));
    // rank.at throws for a file name that is not in the map. An unload of any DLL outside the
    // three folders would then end the test with an exception.
    std::map<std::wstring, int> rank;  // file name -> 0 controller, 1 sender, 2 power module
    for (const auto& path : AllDllPaths()) {
        const std::wstring file = path.substr(path.find_last_of(L'\\') + 1);
        if (path.find(L"\\VirtualMachineController\\") != std::wstring::npos) rank[file] = 0;
        if (path.find(L"\\MagicPacketSender\\") != std::wstring::npos) rank[file] = 1;
        if (path.find(L"\\GavelinModule\\") != std::wstring::npos) rank[file] = 2;
    }

    // Both rounds are run: one through an explicit UnloadAll and one through the destructor alone.
    for (bool byDestructor : {false, true}) {
        size_t before = 0;
        {
            CPluginManagerSet plugins;
            plugins.LoadAll();
            ASSERT_EQ(plugins.ControllerManager.GetCount(), 1u);
            // Only the log entries written after loading count, so each round sees only its own
            // unloads.
            before = log.Read().size();
            if (!byDestructor) plugins.UnloadAll();
        }
        const auto events = log.Read();
        std::vector<int> order;
        for (size_t i = before; i < events.size(); ++i) {
            if (events[i].Event() == L"unload") order.push_back(rank.at(events[i].File()));
        }
        // One controller, five senders and two power modules are unloaded. A sorted rank order
        // means every controller goes before any sender, and every sender before any module.
        EXPECT_EQ(order.size(), 1u + 5u + 2u) << (byDestructor ? "destructor" : "UnloadAll");
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << (byDestructor ? "destructor" : "UnloadAll");
        for (const auto& path : AllDllPaths()) EXPECT_FALSE(IsLoaded(path)) << ToUtf8(path);
    }
}

// Operation exports are called from up to 15 worker threads at once, on one DLL, without a lock.
TEST(PluginHosting, FifteenThreadsCallOnePluginAtOnce)
{
    ScratchFolder scratch;
    CTestPluginLog log(scratch.Path(L"plugins.log"));
    CGavelinModuleManager modules;
    modules.LoadModules();
    CGavelinModule* module = modules.Lookup(KitId(kKitModuleId));
    ASSERT_NE(module, nullptr);

    constexpr int kThreads = 15;
    struct Outcome {
        // E_PENDING marks a thread that never stored its result.
        HRESULT result = E_PENDING;
        std::wstring output;
    } outcomes[kThreads];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([module, i, &outcomes] {
            const std::wstring host = Format(L"host-%02d", i);
            ModuleTarget target = {};
            target.IPAddress = 0x7F000001;
            target.HostName = host.c_str();
            ModuleRequest request = {kModuleRequestSize};
            const std::wstring options =
                Format(L"RENDEZVOUS=%d&RESULT=0x%08X&OUTPUT=thread+%d", kThreads, 0x20040000 + i, i);
            outcomes[i].result = module->GetProperty(&target, options.c_str(), &request);
            if (request.OutputText) {
                outcomes[i].output = request.OutputText;
                // The output text is owned by the plug-in and goes back through its FreeString.
                // The count of "free" log entries checks that this happens for every call.
                module->FreeString(request.OutputText);
            }
        });
    }
    for (auto& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(outcomes[i].result, static_cast<HRESULT>(0x20040000 + i)) << i;
        EXPECT_EQ(outcomes[i].output, Format(L"thread %d", i)) << i;
    }
    const auto calls = log.Events(L"call", L"GVMGetPropertyW");
    ASSERT_EQ(calls.size(), size_t(kThreads));
    std::set<std::wstring> threadIds, hosts;
    for (const auto& call : calls) {
        // The kit logs REACHED as 1 for each call, showing that all fifteen calls were inside the
        // export at the same time.
        EXPECT_EQ(call.Number(L"REACHED"), 1u)
            << "all fifteen calls were running at the same time";
        threadIds.insert(call.Get(L"THREAD"));
        hosts.insert(call.Get(L"HOSTNAME"));
    }
    // Fifteen different thread ids and host names show that each call ran on its own thread with
    // its own target.
    EXPECT_EQ(threadIds.size(), size_t(kThreads));
    EXPECT_EQ(hosts.size(), size_t(kThreads));
    EXPECT_EQ(log.Events(L"free").size(), size_t(kThreads)) << "every returned text went back to the plug-in";
}

TEST(PluginHosting, OemResourceLibraryIsOptional)
{
    ScratchFolder folder;
    CGavelinOEMResourceManager oem;
    // A missing library is an expected case: the call reports ERROR_FILE_NOT_FOUND and holds no
    // handle.
    EXPECT_EQ(oem.Load(folder.Path()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(oem.GetHandle(), nullptr);

    const std::wstring library = folder.Path(CGavelinOEMResourceManager::kFileName);
    // Any resource DLL copied in under the expected file name is accepted, and its strings become
    // readable through the handle.
    ASSERT_TRUE(CopyFileW(FixturePath(L"TextFixture.dll").c_str(), library.c_str(), FALSE));
    ASSERT_EQ(oem.Load(folder.Path()), S_OK);
    ASSERT_NE(oem.GetHandle(), nullptr);
    EXPECT_EQ(LoadModuleString(oem.GetHandle(), 1001), L"フィクスチャの文字列");

    // Loading again frees what was held, also when there is nothing to load in its place.
    ScratchFolder other;
    EXPECT_EQ(oem.Load(other.Path()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(oem.GetHandle(), nullptr);

    const std::wstring folderNamedLikeIt = other.Path(CGavelinOEMResourceManager::kFileName);
    ASSERT_TRUE(CreateDirectoryW(folderNamedLikeIt.c_str(), nullptr));
    // A directory with the library's name is found but cannot be loaded. This gives a failure
    // other than "not found", and the manager still holds no handle.
    EXPECT_TRUE(FAILED(oem.Load(other.Path()))) << "a folder of that name is no library";
    EXPECT_EQ(oem.GetHandle(), nullptr);
}

} // namespace
