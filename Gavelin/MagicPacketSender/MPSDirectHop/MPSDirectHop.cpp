// MPSDirectHop.dll: the default sender. Wakes a host of a subnet this computer reaches by broadcasting its magic
// packet there as one UDP datagram.

#include "MPSDirectHopParam.h"
#include "MPSDirectHopResource.h"
#include "MPSDirectHopSetupDlg.h"
#include "PluginFrame/PluginFrame.h"

#include "base/MagicPacket.h"

namespace {

// {F42E9D52-2ABB-4940-9958-68B955423380}
constexpr GUID kPluginId = {0xF42E9D52, 0x2ABB, 0x4940, {0x99, 0x58, 0x68, 0xB9, 0x55, 0x42, 0x33, 0x80}};

HRESULT SendPacket(const SenderTarget* target, LPCWSTR options)
{
    if (!target) return E_INVALIDARG;
    // Unreadable options do not stop the send: the defaults are as good a guess as any.
    CMPSDirectHopParam param;
    if (FAILED(param.Read(options))) param = CMPSDirectHopParam();
    // A host whose subnet is not known yet still wakes when it shares this computer's link.
    const ULONG address = target->BroadcastAddress ? htonl(target->BroadcastAddress) : htonl(INADDR_BROADCAST);
    return BroadcastMagicPacket(address, param.Port(), target->MACAddress);
}

} // namespace

extern "C" {

HRESULT WINAPI MPSGetInfoW(PLUGININFOW* info)
{
    return GetPluginInfo(info, kPluginId);
}

BOOL WINAPI MPSGetMessageW(DWORD code, LPWSTR buffer, DWORD* size)
{
    return GetMessageFromTables(code, buffer, size, {nullptr});
}

int WINAPI MPSShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD)
{
    return ShowSetupDialog<CMPSDirectHopSetupDlg>(owner, options, cch, IDD_DIRECTHOP_SETUP);
}

HRESULT WINAPI MPSSendPacketW(const SenderTarget* target, LPCWSTR options, PluginRequest*)
{
    return GuardedCall([&] { return SendPacket(target, options); });
}

} // extern "C"
