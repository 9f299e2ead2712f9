#pragma once
#include "GavelinModule.h"
#include "PluginManager.h"

// The power-module plug-ins found in the folder "GavelinModule" beside the program, by PluginId.
class CGavelinModuleManager : public CPluginManager<CGavelinModule> {
public:
    static constexpr const wchar_t* kFolderName = L"GavelinModule";

    // Loads the plug-ins beside the running program; always S_OK (a DLL that cannot be used is simply absent).
    // Adds to what is loaded: a second call loads the DLLs again (each replaces its earlier self).
    HRESULT LoadModules();
    // The same below another program folder.
    HRESULT LoadModules(const std::wstring& programFolder);
};
