// GavelinConsole.exe with the shipped relay sender and the relay service program, in a network namespace that
// run-in-netns.sh makes: the relay broadcasts to a listener on loopback, and nothing leaves the namespace. The user key
// is the namespace prefix's own (an overlay that is thrown away afterwards).
#include "harness/ConsoleHarness.h"

#include "base/Guid.h"
#include "base/ScopedSocket.h"
#include "base/Text.h"
#include "support/LoopbackPeer.h"
#include "support/RelayServiceProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const wchar_t* const kRelaySenderId = L"{B96BC5E8-9252-4624-8E91-42CE34354FA7}";

TEST(ConsoleInNamespace, PowersAGroupOnThroughTheRelaySenderAndTheRelayService)
{
    if (!getenv("GAVELIN_NETNS")) GTEST_SKIP() << "runs only inside the namespace of run-in-netns.sh";
    WinsockInit winsock;
    CLoopbackDatagramListener listener;
    ASSERT_NE(listener.Port(), 0);
    CRelayServiceProcess relay(listener.Port());
    ASSERT_TRUE(relay.Started());
    ASSERT_TRUE(relay.WaitUntilListening());

    ConsoleUserKey key;
    key.Settings.MagicPacketSenders.clear();
    CMagicPacketSenderSetting entry;
    ASSERT_EQ(S_OK, GuidFromString(kRelaySenderId, &entry.SenderId));
    entry.SetSenderOption(L"HOSTNAME=127.0.0.1");
    key.Settings.MagicPacketSenders.push_back(entry);
    key.Settings.EnableActionLog = 0;
    ASSERT_EQ(S_OK, key.SaveSettings());
    CHost host;
    host.DisplayName = L"支社PC";
    host.HostName = L"branch-pc";
    host.GroupFlag = 0x4;  // group C
    host.IPAddress = 0x0A4E000C;
    host.BroadcastAddress = 0x0A4E00FF;
    const BYTE mac[6] = {0x00, 0x1B, 0x21, 0xDE, 0x00, 0x42};
    std::copy(std::begin(mac), std::end(mac), host.MACAddress);
    key.AddHost(host, L"/支社");

    ConsoleTree tree;
    tree.AddPlugin(L"MagicPacketSender", BinPath(L"MagicPacketSender\\MPSRelayHop.dll"));
    const ConsoleRun run = tree.Run({L"/ON:group", L"c"});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(0u, run.ExitCode) << FromCodePage(run.Output, 932);
    EXPECT_NE(std::wstring::npos, FromCodePage(run.Output, 932).find(L" 電源オン 支社PC(branch-pc) 成功 \r\n"));

    BYTE datagram[512] = {};
    ASSERT_EQ(102, listener.Receive(datagram, sizeof(datagram), 10000));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(0xFF, datagram[i]);
    for (int copy = 0; copy < 16; ++copy) EXPECT_EQ(0, memcmp(datagram + 6 + copy * 6, mac, 6)) << copy;
    EXPECT_EQ(-1, listener.Receive(datagram, sizeof(datagram), 0)) << "one packet per host";
}

} // namespace
