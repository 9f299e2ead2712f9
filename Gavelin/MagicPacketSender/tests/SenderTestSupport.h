#pragma once
// The shipped sender plug-ins, loaded the way the programs load them: from the sender folder beside the programs.

#include "plugin/MagicPacketSenderManager.h"

#include "base/Guid.h"
#include "base/ScopedSocket.h"

#include "support/TestPaths.h"

#include <cstring>
#include <string>

constexpr const wchar_t* kDirectHopId = L"{F42E9D52-2ABB-4940-9958-68B955423380}";
constexpr const wchar_t* kRelayHopId = L"{B96BC5E8-9252-4624-8E91-42CE34354FA7}";
constexpr const wchar_t* kWebHopId = L"{9E5F6271-3554-4CEC-8FFA-2BF9E20C4AA7}";

class ShippedSenders {
public:
    ShippedSenders() { m_manager.LoadSenders(BinPath()); }
    // The loaded plug-in with that id; null when it did not load.
    CMagicPacketSender* Get(const wchar_t* id) const
    {
        GUID guid = GUID_NULL;
        GuidFromString(id, &guid);
        return m_manager.Lookup(guid);
    }
    const CMagicPacketSenderManager& Manager() const { return m_manager; }

private:
    CMagicPacketSenderManager m_manager;
};

constexpr BYTE kTestMac[6] = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};

inline SenderTarget MakeTarget(DWORD broadcastAddress, DWORD ipAddress = 0xC0A80114 /* 192.168.1.20 */)
{
    SenderTarget target = {};
    memcpy(target.MACAddress, kTestMac, sizeof(kTestMac));
    target.BroadcastAddress = broadcastAddress;
    target.IPAddress = ipAddress;
    return target;
}
