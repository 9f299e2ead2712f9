// The direct sender on loopback: its "broadcast address" set to 127.0.0.1, so that nothing leaves the machine. The
// real broadcasts are tested inside a network namespace (netns/).

#include "SenderTestSupport.h"

#include "support/LoopbackPeer.h"

#include "base/MagicPacket.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(DirectHop, SendsOneDatagramWithTheMagicPacket)
{
    WinsockInit winsock;
    ShippedSenders senders;
    CMagicPacketSender* sender = senders.Get(kDirectHopId);
    ASSERT_NE(sender, nullptr) << "MPSDirectHop.dll did not load from the sender folder";
    CLoopbackDatagramListener listener;
    ASSERT_NE(listener.Port(), 0);

    const SenderTarget target = MakeTarget(INADDR_LOOPBACK);
    PluginRequest request = {sizeof(PluginRequest)};
    for (DWORD port : {static_cast<DWORD>(listener.Port()), static_cast<DWORD>(listener.Port() + 65536u)}) {
        EXPECT_EQ(sender->SendPacket(&target, Format(L"PORT=%u", port).c_str(), &request), S_OK);
        BYTE datagram[512] = {};
        ASSERT_EQ(listener.Receive(datagram, sizeof(datagram), 5000), 102) << port;
        const MagicPacket expected = BuildMagicPacket(kTestMac);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), datagram));
    }
    EXPECT_EQ(sender->SendPacket(nullptr, L"", &request), E_INVALIDARG);
}

} // namespace
