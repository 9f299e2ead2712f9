#include "base/AddressText.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressText, IPv4RoundTrip)
{
    struct Case {
        DWORD value;
        const wchar_t* text;
    } cases[] = {
        {0xC0A80001, L"192.168.0.1"}, {0, L"0.0.0.0"}, {0x7F000001, L"127.0.0.1"},
        {0xFFFFFFFF, L"255.255.255.255"}, {0x0A000102, L"10.0.1.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatIPv4Address(c.value), c.text);
        // The text is streamed into the failure message so that a failing case names the input
        // that broke.
        EXPECT_EQ(ParseIPv4Address(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(AddressText, IPv4NotAnAddress)
{
    for (const wchar_t* text : {L"", L"host.example", L"1.2.3.4.5", L"300.1.1.1", L"１.２.３.４"}) {
        EXPECT_EQ(ParseIPv4Address(text), 0xFFFFFFFFu) << testing::PrintToString(std::wstring(text));
    }
    EXPECT_EQ(ParseIPv4Address(nullptr), 0xFFFFFFFFu);
}

TEST(AddressText, MacRoundTrip)
{
    const BYTE mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    EXPECT_EQ(FormatMacAddress(mac), L"00:1B:2C:3D:4E:5F");
    const BYTE high[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(FormatMacAddress(high), L"AA:BB:CC:DD:EE:FF");

    struct Case {
        const wchar_t* text;
        BOOL ok;
        BYTE mac[6];
    } cases[] = {
        {L"00:1B:2C:3D:4E:5F", TRUE, {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
        {L"0:1b:2C:3d:4E:5f", TRUE, {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},   // one digit, lower case
        {L"100:1:2:3:4:5", TRUE, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05}},      // the low byte of each number
        {L"00-1B-2C-3D-4E-5F", FALSE, {}},                                    // hyphens
        {L"00:1B:2C:3D:4E", FALSE, {}},                                       // five groups
        {L"", FALSE, {}},
        {L"zz:1B:2C:3D:4E:5F", FALSE, {}},
    };
    for (const auto& c : cases) {
        // The buffer starts as nines so that a failed parse can be shown to leave every byte as it
        // was.
        BYTE out[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ParseMacAddress(c.text, out), c.ok) << testing::PrintToString(std::wstring(c.text));
        const BYTE unchanged[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(memcmp(out, c.ok ? c.mac : unchanged, 6), 0) << testing::PrintToString(std::wstring(c.text));
    }
}

} // namespace
