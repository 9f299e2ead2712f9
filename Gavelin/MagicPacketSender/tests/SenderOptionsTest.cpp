// The senders' options, the port check of their dialogs, and the forwarder's URL, form and status table: plain
// functions, tested as tables.

#include "MPSDirectHop/MPSDirectHopParam.h"
#include "MPSRelayHop/MPSRelayHopParam.h"
#include "MPSWebHop/MPSWebHopParam.h"
#include "MPSWebHop/WebHopResult.h"
#include "MPSWebHop/WebHopSender.h"
#include "PluginFrame/PluginOptions.h"

#include "base/MagicPacket.h"

#include <gtest/gtest.h>

namespace {

TEST(SenderOptions, PortTextIsDigitsFrom1To65535)
{
    struct Case {
        const wchar_t* text;
        bool accepted;
        DWORD port;
    } cases[] = {
        {L"1", true, 1},         {L"8109", true, 8109}, {L"65535", true, 65535}, {L" 9 ", true, 9},
        {L"00080", true, 80},    {L"0", false, 0},      {L"65536", false, 0},    {L"99999", false, 0},
        {L"", false, 0},         {L"  ", false, 0},     {L"-1", false, 0},       {L"80a", false, 0},
        {L"+80", false, 0},      {L"8 0", false, 0},    {L"１２", false, 0},
    };
    for (const auto& c : cases) {
        DWORD port = 12345;
        EXPECT_EQ(ParsePortText(c.text, port), c.accepted) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(port, c.accepted ? c.port : 12345u) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(SenderOptions, RelayOptionsReadAndRender)
{
    struct Case {
        const wchar_t* options;
        DWORD port;
        const wchar_t* host;
        USHORT usedPort;
    } cases[] = {
        {L"", 8109, L"", 8109},
        {L"HOSTNAME=relay.example.test&PORT=9000", 9000, L"relay.example.test", 9000},
        {L"PORT=70000", 70000, L"", 4464},  // the low 16 bits are the port
        {L"PORT=abc&HOSTNAME=10.0.0.1", 8109, L"10.0.0.1", 8109},
        {L"hostname=x&port=1", 8109, L"", 8109},  // names compare with case
        {L"HOSTNAME=%E3%83%AA%E3%83%AC%E3%83%BC", 8109, L"リレー", 8109},
    };
    for (const auto& c : cases) {
        CMPSRelayHopParam param;
        ASSERT_EQ(param.Read(c.options), S_OK) << testing::PrintToString(std::wstring(c.options));
        EXPECT_EQ(param.PORT, c.port);
        EXPECT_EQ(param.HOSTNAME, c.host);
        EXPECT_EQ(param.Port(), c.usedPort);
    }
    CMPSRelayHopParam param;
    param.PORT = 8110;
    param.HOSTNAME = L"relay host";
    std::wstring text;
    ASSERT_EQ(param.Write(text), S_OK);
    EXPECT_EQ(text, L"HOSTNAME=relay+host&PORT=8110");
    ASSERT_EQ(CMPSRelayHopParam().Write(text), S_OK);
    EXPECT_EQ(text, L"HOSTNAME&PORT=8109") << "every field, the empty one as its bare name";
}

TEST(SenderOptions, DirectOptionsReadAndRender)
{
    struct Case {
        const wchar_t* options;
        DWORD port;
        USHORT usedPort;
    } cases[] = {
        {L"", 9, 9}, {L"PORT=7", 7, 7}, {L"PORT=65543", 65543, 7}, {L"PORT=", 9, 9}, {L"OTHER=1", 9, 9},
    };
    for (const auto& c : cases) {
        CMPSDirectHopParam param;
        ASSERT_EQ(param.Read(c.options), S_OK);
        EXPECT_EQ(param.PORT, c.port) << testing::PrintToString(std::wstring(c.options));
        EXPECT_EQ(param.Port(), c.usedPort) << testing::PrintToString(std::wstring(c.options));
    }
    std::wstring text;
    ASSERT_EQ(CMPSDirectHopParam().Write(text), S_OK);
    EXPECT_EQ(text, L"PORT=9");
}

TEST(SenderOptions, WebOptionsReadAndRenderEveryField)
{
    CMPSWebHopParam param;
    ASSERT_EQ(param.Read(L"URL=http%3A%2F%2Fwake.example.test%2Fwol.php&USEAUTH=1&USERNAME=u&PASSWORD=p+w"
                         L"&USEPROXY=1&PROXYSERVER=proxy%3A8080&PROXYUSERNAME=pu&PROXYPASSWORD=pp"
                         L"&USEBROADCASTADDRESS=1"),
              S_OK);
    EXPECT_EQ(param.URL, L"http://wake.example.test/wol.php");
    EXPECT_EQ(param.USEAUTH, 1u);
    EXPECT_EQ(param.USERNAME, L"u");
    EXPECT_EQ(param.PASSWORD, L"p w");
    EXPECT_EQ(param.USEPROXY, 1u);
    EXPECT_EQ(param.PROXYSERVER, L"proxy:8080");
    EXPECT_EQ(param.PROXYUSERNAME, L"pu");
    EXPECT_EQ(param.PROXYPASSWORD, L"pp");
    EXPECT_EQ(param.USEBROADCASTADDRESS, 1u);

    // Read into an object that holds values: missing texts become empty, missing numbers keep theirs.
    ASSERT_EQ(param.Read(L"USEAUTH=x"), S_OK);
    EXPECT_EQ(param.URL, L"");
    EXPECT_EQ(param.USEAUTH, 1u);

    std::wstring text;
    ASSERT_EQ(CMPSWebHopParam().Write(text), S_OK);
    EXPECT_EQ(text, L"PASSWORD&PROXYPASSWORD&PROXYSERVER&PROXYUSERNAME&URL&USEAUTH=0&USEBROADCASTADDRESS=0"
                    L"&USEPROXY=0&USERNAME");
}

TEST(SenderOptions, MagicPacketIsSixFFAndTheMacSixteenTimes)
{
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const MagicPacket packet = BuildMagicPacket(mac);
    ASSERT_EQ(packet.size(), 102u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(packet[i], 0xFF);
    for (size_t i = 6; i < 102; ++i) EXPECT_EQ(packet[i], mac[(i - 6) % 6]) << i;
}

TEST(WebHopRules, StatusTable)
{
    struct Case {
        DWORD status;
        DWORD result;
    } cases[] = {
        {200, S_OK},       {0, 0xA0044EEA},   {201, 0xA0044EEB}, {204, 0xA0044EEE}, {206, 0xA0044EF0},
        {207, 0xA0044F0C}, {300, 0xA0044EF1}, {302, 0xA0044EF3}, {305, 0xA0044EF6}, {306, 0xA0044F0C},
        {307, 0xA0044EF7}, {308, 0xA0044F0C}, {400, 0xA0044EF8}, {401, 0xA0044EF9}, {407, 0xA0044EFF},
        {410, 0xA0044F02}, {415, 0xA0044F07}, {416, 0xA0044F0C}, {500, 0xA0044F08}, {503, 0xA0044F0B},
        {504, 0xA0044F0C}, {100, 0xA0044F0C}, {199, 0xA0044F0C}, {999, 0xA0044F0C},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<DWORD>(ResultOfHttpStatus(c.status)), c.result) << c.status;
    }
}

TEST(WebHopRules, UrlNeedsHttpOrHttpsAndAHost)
{
    struct Case {
        const wchar_t* url;
        bool accepted;
        bool secure;
        const wchar_t* host;
        INTERNET_PORT port;
        const wchar_t* path;
    } cases[] = {
        {L"http://wake.example.test/wol.php", true, false, L"wake.example.test", 80, L"/wol.php"},
        {L"https://wake.example.test/wol.php", true, true, L"wake.example.test", 443, L"/wol.php"},
        {L"http://127.0.0.1:8080", true, false, L"127.0.0.1", 8080, L""},
        {L"HTTP://127.0.0.1:8080/a?b=c", true, false, L"127.0.0.1", 8080, L"/a"},
        {L"http://user:secret@127.0.0.1/x", true, false, L"127.0.0.1", 80, L"/x"},
        {L"https://127.0.0.1:8443/", true, true, L"127.0.0.1", 8443, L"/"},
        {L"", false},
        {L"wake.example.test/wol.php", false},
        {L"127.0.0.1:8080/wol.php", false},
        {L"ftp://wake.example.test/wol", false},
        {L"file:///C:/wol.html", false},
        {L"http://", false},
        {L"http:///wol.php", false},
        {L"mailto:admin@example.test", false},
    };
    for (const auto& c : cases) {
        ForwardUrl url;
        url.Host = L"unchanged";
        HRESULT hr = CrackForwardUrl(c.url, url);
        const std::string what = testing::PrintToString(std::wstring(c.url));
        if (!c.accepted) {
            EXPECT_EQ(hr, WEBHOP_E_BAD_URL) << what;
            EXPECT_EQ(url.Host, L"unchanged") << what;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << what;
        EXPECT_EQ(url.Secure, c.secure) << what;
        EXPECT_EQ(url.Host, c.host) << what;
        EXPECT_EQ(url.Port, c.port) << what;
        EXPECT_EQ(url.Path, c.path) << what;
    }
}

TEST(WebHopRules, FormValuesAreEncoded)
{
    EXPECT_EQ(FormEncode("aZ09.-*_"), "aZ09.-*_");
    EXPECT_EQ(FormEncode("a b&c=d/e~"), "a+b%26c%3Dd%2Fe%7E");
    EXPECT_EQ(FormEncode("\xE3\x81\x82"), "%E3%81%82");

    SenderTarget target = {};
    const BYTE mac[6] = {0x00, 0x1A, 0x2b, 0xC3, 0xD4, 0xFF};
    memcpy(target.MACAddress, mac, 6);
    target.IPAddress = 0xC0A80114;         // 192.168.1.20
    target.BroadcastAddress = 0xC0A801FF;  // 192.168.1.255
    EXPECT_EQ(BuildWakeForm(target, false), "IP=192.168.1.20&MAC=00-1A-2B-C3-D4-FF");
    EXPECT_EQ(BuildWakeForm(target, true), "IP=192.168.1.255&MAC=00-1A-2B-C3-D4-FF");
}

} // namespace
