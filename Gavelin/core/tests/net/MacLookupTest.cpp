#include "net/ArpLookup.h"
#include "net/NetbiosAdapterStatus.h"

#include "base/ScopedSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes CallName(const wchar_t* host, UINT codePage)
{
    BYTE name[16];
    memset(name, 0xCC, sizeof(name));
    MakeNetbiosCallName(host, codePage, name);
    return Bytes(name, name + 16);
}

Bytes Padded(std::string text)
{
    text.resize(15, ' ');
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    return b;
}

TEST(NetbiosCallName, UpperCasedPaddedAndCutWithinFifteenBytes)
{
    struct Case {
        const char* what;
        const wchar_t* host;
        UINT codePage;
        std::string expected;
    } cases[] = {
        {"short name", L"pc-01", 1252, "PC-01"},
        {"empty name", L"", 1252, ""},
        {"fifteen characters", L"abcdefghijklmno", 1252, "ABCDEFGHIJKLMNO"},
        {"longer names are cut", L"abcdefghijklmnopqrst", 1252, "ABCDEFGHIJKLMNO"},
        // Eight double-byte characters take 16 bytes: only seven fit, the eighth is not split.
        {"double-byte characters", L"\u30B5\u30FC\u30D0\u30FC\u30B5\u30FC\u30D0\u30FC", 932,
         "\x83\x54\x81\x5B\x83\x6F\x81\x5B\x83\x54\x81\x5B\x83\x6F"},
        {"single-byte then double-byte at the edge", L"abcdefghijklmn\u30B5", 932, "ABCDEFGHIJKLMN"},
        {"half-width katakana are one byte", L"\uFF7B\uFF70\uFF8A\uFF9E", 932, "\xBB\xB0\xCA\xDE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallName(c.host, c.codePage), Padded(c.expected)) << c.what;
    }
    EXPECT_EQ(CallName(nullptr, 1252), Padded(""));
}

// Wine has no NetBIOS adapter that reports an address and no ARP: what can be shown here is that the failures come back
// as FALSE and leave the caller's MAC alone.
TEST(MacLookup, FailuresLeaveTheMacUnchanged)
{
    WinsockInit winsock;
    BYTE mac[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(QueryNetbiosAdapterMac(L"GAVELIN-NO-HOST", mac));
    EXPECT_EQ(Bytes(mac, mac + 6), Bytes(6, 9));
    EXPECT_FALSE(QueryArpMac(0x7F000001, mac));
    EXPECT_EQ(Bytes(mac, mac + 6), Bytes(6, 9));
    EXPECT_FALSE(QueryNetbiosAdapterMac(L"X", nullptr));
    EXPECT_FALSE(QueryArpMac(0x7F000001, nullptr));
}

} // namespace
