/*
 * Binds and clears the exports of a magic-packet sender plug-in: the message, information and
 * setup exports are required, and SendPacket is taken only when present.
 */
#include "MagicPacketSender.h"

CMagicPacketSender::~CMagicPacketSender()
{
    Unload();
}

HRESULT CMagicPacketSender::Bind()
{
    if (!CPluginLibrary::Bind(L"MPSGetMessageW", GetMessage) || !CPluginLibrary::Bind(L"MPSGetInfoW", GetInfo) ||
        !CPluginLibrary::Bind(L"MPSShowSetupDlgW", ShowSetupDlg)) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    CPluginLibrary::Bind(L"MPSSendPacketW", SendPacket);
    return S_OK;
}

bool CMagicPacketSender::Unload()
{
    // When freeing fails, false is returned and the pointers are left as they were.
    if (!Module.Free()) return false;
    GetInfo = nullptr;
    GetMessage = nullptr;
    ShowSetupDlg = nullptr;
    SendPacket = nullptr;
    return true;
}
