/*
 * Tests CSimplePing: Load holds the library until Unload, Ping fails with ERROR_MOD_NOT_FOUND
 * before Load, loopback answers within the time-out, and eight threads ping side by side, each
 * with its own object. The ICMP tests skip when IcmpRefusedHere reports that this user may not
 * send ICMP.
 */
#include "net/SimplePing.h"

#include "support/IcmpHere.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr const char* kIcmpRefused = "this machine refuses ICMP to this user (net.ipv4.ping_group_range)";

TEST(SimplePing, LoadsOnceAndUnloads)
{
    CSimplePing ping;
    EXPECT_TRUE(ping.Load());
    EXPECT_FALSE(ping.Load());   // already held
    EXPECT_TRUE(ping.Unload());
    EXPECT_TRUE(ping.Load());
}

TEST(SimplePing, PingWithoutTheLibraryFails)
{
    CSimplePing ping;
    EXPECT_FALSE(ping.Ping(0x7F000001, 1000));
    EXPECT_EQ(ping.LastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(SimplePing, LoopbackAnswers)
{
    if (IcmpRefusedHere()) GTEST_SKIP() << kIcmpRefused;
    CSimplePing ping;
    ASSERT_TRUE(ping.Load());
    EXPECT_TRUE(ping.Ping(0x7F000001, 2000)) << ping.LastError();
    // The round trip cannot exceed the 2000 ms time-out given to Ping.
    EXPECT_LE(ping.RoundTripTime(), 2000u);
    // The same object pings again with fresh buffers.
    EXPECT_TRUE(ping.Ping(0x7F000001, 2000)) << ping.LastError();
}

// Worker threads of a status run ping at the same time, each with its own object.
TEST(SimplePing, ThreadsPingSideBySide)
{
    if (IcmpRefusedHere()) GTEST_SKIP() << kIcmpRefused;
    constexpr int kThreads = 8;
    std::vector<int> answered(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread writes only its own slot of answered, so no lock is needed; a failed Load
        // leaves it at 0 and fails the check below.
        threads.emplace_back([&answered, i] {
            CSimplePing ping;
            if (!ping.Load()) return;
            for (int n = 0; n < 5; ++n) answered[i] += ping.Ping(0x7F000001, 2000) ? 1 : 0;
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(answered[i], 5) << i;
}

} // namespace
