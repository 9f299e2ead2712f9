#pragma once
#include <windows.h>

#include "app/GavelinApp.h"
#include "base/Guid.h"
#include "views/SplashWnd.h"

#include <cstdio>

// The kit power module that tests/engine puts into benchmarks/GavelinModule: it answers every call at once.
inline const wchar_t* const kBenchmarkModuleId = L"{2B0D3F4E-6A71-4C0B-9E55-0D8A9C3B1F31}";

// The application's plug-ins for a benchmark of the main window, with the kit module among them (its id in moduleId);
// no plug-in log and no splash window. False, with the reason printed, when the kit module is not beside the
// benchmark.
inline bool LoadKitModuleApp(CGavelinApp& app, GUID& moduleId)
{
    app.Plugins.LoadAll();
    moduleId = GUID_NULL;
    GuidFromString(kBenchmarkModuleId, &moduleId);
    if (!app.Plugins.ModuleManager.Lookup(moduleId)) {
        fwprintf(stderr, L"the kit module is not beside the benchmark (GavelinModule\\EngineBenchmarkModule.dll)\n");
        return false;
    }
    SetEnvironmentVariableW(L"GAVELIN_TEST_PLUGIN_LOG", nullptr);
    CSplashWnd::s_showSplash = FALSE;
    return true;
}
