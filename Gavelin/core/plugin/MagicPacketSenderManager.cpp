/*
 * Reloads the sender plug-ins from their folder, emptying the map first so that only that folder's
 * DLLs remain.
 */
#include "MagicPacketSenderManager.h"

HRESULT CMagicPacketSenderManager::LoadSenders()
{
    return LoadSenders(GetProgramFolder());
}

HRESULT CMagicPacketSenderManager::LoadSenders(const std::wstring& programFolder)
{
    UnloadAll();
    LoadFolder(programFolder, kFolderName);
    return S_OK;
}
