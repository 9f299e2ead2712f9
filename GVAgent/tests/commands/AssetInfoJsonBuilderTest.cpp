// The memory size text of the agent's asset information.

#include "agent/AssetInfoJsonBuilder.h"

#include <gtest/gtest.h>

TEST(AgentAssetInfo, MemorySizeTakesTheLargestUnitBelow1024)
{
    const struct {
        ULONGLONG bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0.0 B"},
        {1000, L"1000.0 B"},
        {1023, L"1023.0 B"},
        {1024, L"1.0 KB"},
        {1536, L"1.5 KB"},
        {1048575, L"1024.0 KB"}, // just under 1 MB: rounded in the text, not a step up
        {1048576, L"1.0 MB"},
        {17179869184ull, L"16.0 GB"},
        {1ull << 40, L"1.0 TB"},
        {1ull << 50, L"1.0 PB"},
        {1ull << 60, L"1.0 EB"},
        {~0ull, L"16.0 EB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMemorySize(c.bytes), c.text) << c.bytes;
    }
}
