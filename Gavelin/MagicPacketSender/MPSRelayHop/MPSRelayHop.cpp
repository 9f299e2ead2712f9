// MPSRelayHop.dll: wakes a host of a remote subnet by handing its magic packet to the relay service there.

#include "MPSRelayHopParam.h"
#include "MPSRelayHopResource.h"
#include "MPSRelayHopSetupDlg.h"
#include "PluginFrame/SenderPlugin.h"
#include "RelayAgentClient.h"

namespace {

// {B96BC5E8-9252-4624-8E91-42CE34354FA7}
constexpr GUID kPluginId = {0xB96BC5E8, 0x9252, 0x4624, {0x8E, 0x91, 0x42, 0xCE, 0x34, 0x35, 0x4F, 0xA7}};

HRESULT SendPacket(const SenderTarget& target, LPCWSTR options)
{
    // Unreadable options do not stop the send: the defaults are as good a guess as any.
    CMPSRelayHopParam param;
    if (FAILED(param.Read(options))) param = CMPSRelayHopParam();
    CRelayAgentClient client;
    HRESULT hr = client.Connect(param.HOSTNAME.c_str(), param.Port());
    if (FAILED(hr)) return hr;
    return client.SendMagicPacket(target.MACAddress);
}

} // namespace

// The frame defines the exports on these (SenderExports.cpp).
const SenderPlugin kSenderPlugin = {kPluginId, nullptr, ShowSetupDialog<CMPSRelayHopSetupDlg>, IDD_RELAYHOP_SETUP,
                                    SendPacket};
