// Runs only inside the network namespace that run-in-netns.sh makes, with a wineserver of its own in there: only
// loopback is up, so every other address has no route and no name server can be reached.
#include "engine/ActionExecuter.h"

#include "config/AppConfig.h"

#include "base/ScopedSocket.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class StatusCheckInNamespace : public testing::Test {
protected:
    void SetUp() override
    {
        const char* marker = getenv("GAVELIN_NETNS");
        ASSERT_TRUE(marker && *marker == '1') << "run through run-in-netns.sh";
    }

    HRESULT Check(CActionItem& item)
    {
        CActionExecuter executer(&m_config, nullptr, nullptr, nullptr, nullptr, nullptr);
        item.Type = ActionTypeStatusCheck;
        return executer.CheckPowerStatus(item);
    }

    WinsockInit m_winsock;
    CAppConfig m_config;
};

TEST_F(StatusCheckInNamespace, PingDecidesThePowerStatus)
{
    m_config.PingTimeout = 1000;
    struct Case {
        const char* name;
        DWORD address;
        DWORD expected;
    };
    const Case cases[] = {
        {"loopback answers", 0x7F000001, PowerStatusOn},
        {"no route", 0xC0000232, PowerStatusOff},  // 192.0.2.50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CActionItem item;
        item.Host.IPAddress = c.address;
        item.Host.PowerCheckMethod = PowerCheckPing;
        item.Host.PowerStatus = PowerStatusUnknown;
        EXPECT_EQ(Check(item), S_OK);
        EXPECT_EQ(item.Host.PowerStatus, c.expected);
        EXPECT_EQ(item.Result, S_OK);
    }
}

// A DHCP host whose name does not resolve keeps its stored address, and the ping goes there.
TEST_F(StatusCheckInNamespace, UnresolvedDhcpHostKeepsItsAddress)
{
    CActionItem item;
    item.Host.HostName = L"gavelin-host-that-does-not-exist";
    item.Host.DHCPClient = 1;
    item.Host.SyncBroadcastAddress = 1;
    item.Host.IPAddress = 0x7F000001;
    item.Host.BroadcastAddress = 0x7F0000FF;
    item.Host.PowerCheckMethod = PowerCheckPing;
    EXPECT_EQ(Check(item), S_OK);
    EXPECT_EQ(item.Host.IPAddress, 0x7F000001u);
    EXPECT_EQ(item.Host.BroadcastAddress, 0x7F000001u);
    EXPECT_EQ(item.Host.PowerStatus, static_cast<DWORD>(PowerStatusOn));
}

} // namespace
