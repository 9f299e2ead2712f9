// MPSDirectHop.dll: the default sender. Wakes a host of a subnet this computer reaches by broadcasting its magic
// packet there as one UDP datagram.

#include "MPSDirectHopParam.h"
#include "MPSDirectHopResource.h"
#include "MPSDirectHopSetupDlg.h"
#include "PluginFrame/SenderPlugin.h"

#include "base/MagicPacket.h"

namespace {

// {F42E9D52-2ABB-4940-9958-68B955423380}
constexpr GUID kPluginId = {0xF42E9D52, 0x2ABB, 0x4940, {0x99, 0x58, 0x68, 0xB9, 0x55, 0x42, 0x33, 0x80}};

HRESULT SendPacket(const SenderTarget& target, LPCWSTR options)
{
    // Unreadable options do not stop the send: the defaults are as good a guess as any.
    CMPSDirectHopParam param;
    if (FAILED(param.Read(options))) param = CMPSDirectHopParam();
    // A host whose subnet is not known yet still wakes when it shares this computer's link.
    const ULONG address = target.BroadcastAddress ? htonl(target.BroadcastAddress) : htonl(INADDR_BROADCAST);
    return BroadcastMagicPacket(address, param.Port(), target.MACAddress);
}

} // namespace

// The frame defines the exports on these (SenderExports.cpp).
const SenderPlugin kSenderPlugin = {kPluginId, nullptr, ShowSetupDialog<CMPSDirectHopSetupDlg>, IDD_DIRECTHOP_SETUP,
                                    SendPacket};
