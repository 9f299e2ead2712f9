/*
 * Reloads the controller plug-ins from their folder, first unloading every controller loaded
 * before.
 */
#include "VirtualMachineControllerManager.h"

HRESULT CVirtualMachineControllerManager::LoadControllers()
{
    return LoadControllers(GetProgramFolder());
}

HRESULT CVirtualMachineControllerManager::LoadControllers(const std::wstring& programFolder)
{
    UnloadAll();
    LoadFolder(programFolder, kFolderName);
    return S_OK;
}
