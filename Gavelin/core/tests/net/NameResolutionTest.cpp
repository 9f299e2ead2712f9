#include "net/NameResolution.h"

#include "base/ScopedSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only dotted addresses and empty names: the machine's resolver points off the machine.
TEST(NameResolution, ResolvesDottedAddressesAndRefusesTheRest)
{
    WinsockInit winsock;
    ASSERT_EQ(winsock.Error(), 0);
    struct Case {
        const wchar_t* name;
        BOOL ok;
        DWORD address;
    } cases[] = {
        {L"127.0.0.1", TRUE, 0x7F000001},
        {L"10.20.30.40", TRUE, 0x0A141E28},   // known to no name service: still an address
        {L"192.168.0.1", TRUE, 0xC0A80001},
        {L"0.0.0.0", TRUE, 0},
        {L"", FALSE, 0},                       // would otherwise be this machine's own address
        {L"255.255.255.255", FALSE, 0},        // cannot be told from "no address"
    };
    for (const auto& c : cases) {
        DWORD address = 0xDEADBEEF;
        EXPECT_EQ(ResolveHostAddress(c.name, &address), c.ok) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(address, c.ok ? c.address : 0xDEADBEEF) << testing::PrintToString(std::wstring(c.name));
    }
    DWORD address = 0xDEADBEEF;
    EXPECT_FALSE(ResolveHostAddress(nullptr, &address));
    EXPECT_EQ(address, 0xDEADBEEFu);
    EXPECT_FALSE(ResolveHostAddress(L"127.0.0.1", nullptr));
}

} // namespace
