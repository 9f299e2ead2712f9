/*
 * Loads the power-module plug-ins from their folder beside the program and keeps whatever was
 * loaded before.
 */
#include "GavelinModuleManager.h"

HRESULT CGavelinModuleManager::LoadModules()
{
    return LoadModules(GetProgramFolder());
}

HRESULT CGavelinModuleManager::LoadModules(const std::wstring& programFolder)
{
    LoadFolder(programFolder, kFolderName);
    return S_OK;
}
