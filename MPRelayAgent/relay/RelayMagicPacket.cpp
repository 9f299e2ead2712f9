/*
 * Takes one magic packet off a served TCP connection, checks its shape and rebroadcasts it over
 * UDP. ReceiveMagicPacket reads through a CAgentChannel that uses the connection's socket, stop
 * signal and time-outs. RelayMagicPacket then sends from the shared datagram socket when it is
 * valid, else through BroadcastMagicPacket. A failed send is logged with its own code and returned
 * as kRelayBroadcastFailed.
 */
#include "RelayMagicPacket.h"

#include "protocol/AgentChannel.h"
#include "protocol/AgentPacket.h"
#include "service/ServiceLog.h"

#include "base/ScopedSocket.h"
#include "base/Text.h"

#include <cstring>

// A failed broadcast has always been answered with this value (the agent's key-mismatch code).
constexpr HRESULT kRelayBroadcastFailed = AGENT_E_KEY_MISMATCH;

HRESULT ReceiveMagicPacket(const ServedConnection& connection, BYTE (&mac)[6])
{
    CAgentChannel channel(connection.socket, connection.stopped, connection.firstPacketTimeoutMs,
                          connection.socketTimeouts, connection.receiveEvent);
    MagicPacket packet;
    DWORD received = 0;
    HRESULT hr = channel.ReceiveAll(packet.data(), kMagicPacketSize, received);
    if (FAILED(hr)) return hr;
    // A short count is not a receive failure, for example when the peer closes after 101 bytes.
    // Both that and a bad shape give AGENT_E_HEADER_SIZE.
    if (received != kMagicPacketSize) return AGENT_E_HEADER_SIZE;
    for (size_t i = 0; i < 6; ++i) {
        if (packet[i] != 0xFF) return AGENT_E_HEADER_SIZE;
    }
    // Group 0, bytes 6 to 11, is the reference. Group g starts at 6 + 6g, so group 15 covers bytes
    // 96 to 101.
    for (size_t group = 1; group < 16; ++group) {
        if (memcmp(packet.data() + 6, packet.data() + 6 + group * 6, 6) != 0) return AGENT_E_HEADER_SIZE;
    }
    memcpy(mac, packet.data() + 6, 6);
    return S_OK;
}

ULONG ParseBroadcastAddress(const std::wstring& text)
{
    return inet_addr(ToCodePage(text, CP_THREAD_ACP).c_str());
}

HRESULT RelayMagicPacket(const ServedConnection& connection, const CMPRelayAgentConfig& config, SOCKET datagram)
{
    BYTE mac[6];
    HRESULT hr = ReceiveMagicPacket(connection, mac);
    if (FAILED(hr)) return hr;
    // Parsed again for every packet. Text that inet_addr rejects yields INADDR_NONE, whose bytes
    // are all 255.
    ULONG address = ParseBroadcastAddress(config.BroadcastAddress);
    hr = datagram != INVALID_SOCKET ? SendMagicPacketFrom(datagram, address, config.UdpPort(), mac)
                                    : BroadcastMagicPacket(address, config.UdpPort(), mac);
    if (FAILED(hr)) {
        LogMessage(LOG_LEVEL_ERROR, 2009, L"sendto() error. (0x%08X)", static_cast<unsigned>(hr));
        return kRelayBroadcastFailed;
    }
    return S_OK;
}
