/*
 * Loads the three plug-in managers from one program folder and unloads them in the reverse order.
 */
#include "PluginManagerSet.h"

HRESULT CPluginManagerSet::LoadAll()
{
    return LoadAll(GetProgramFolder());
}

HRESULT CPluginManagerSet::LoadAll(const std::wstring& programFolder)
{
    // The managers' results are ignored, since each always returns S_OK.
    ModuleManager.LoadModules(programFolder);
    SenderManager.LoadSenders(programFolder);
    ControllerManager.LoadControllers(programFolder);
    return S_OK;
}

void CPluginManagerSet::UnloadAll()
{
    ControllerManager.UnloadAll();
    SenderManager.UnloadAll();
    ModuleManager.UnloadAll();
}
