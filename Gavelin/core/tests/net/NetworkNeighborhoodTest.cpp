#include "net/NetworkNeighborhood.h"

#include <winnetwk.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace {

// A stand-in for WNetEnumResourceW: answers from a list of steps, one per call, and counts the calls.
struct FakeEnumeration {
    struct Step {
        DWORD result;
        std::wstring remoteName;   // for NO_ERROR; empty: an entry without a remote name
        std::wstring comment;
        DWORD neededSize = 0;      // for ERROR_MORE_DATA
        bool stuck = false;        // ERROR_MORE_DATA whatever the buffer
    };
    std::deque<Step> steps;
    int calls = 0;
    std::vector<DWORD> bufferSizes;

    DWORD Read(void* buffer, DWORD* size, DWORD* count)
    {
        ++calls;
        bufferSizes.push_back(*size);
        EXPECT_EQ(*count, 1u);
        if (calls > 100) return ERROR_INVALID_HANDLE;   // a loop that never ends would stop here
        if (steps.empty()) return ERROR_NO_MORE_ITEMS;
        Step step = steps.front();
        if (step.result == ERROR_MORE_DATA) {
            if (!step.stuck && *size >= step.neededSize) {
                steps.front().result = NO_ERROR;   // fits now
                step.result = NO_ERROR;
            } else {
                *size = step.neededSize;
                return ERROR_MORE_DATA;
            }
        }
        steps.pop_front();
        if (step.result != NO_ERROR) return step.result;
        // One NETRESOURCEW with its strings behind it, as the platform lays it out.
        auto* entry = static_cast<NETRESOURCEW*>(buffer);
        memset(entry, 0, sizeof(*entry));
        wchar_t* text = reinterpret_cast<wchar_t*>(entry + 1);
        if (!step.remoteName.empty()) {
            wcscpy(text, step.remoteName.c_str());
            entry->lpRemoteName = text;
            text += step.remoteName.size() + 1;
        }
        if (!step.comment.empty()) {
            wcscpy(text, step.comment.c_str());
            entry->lpComment = text;
        }
        *count = 1;
        return NO_ERROR;
    }
};

HRESULT ReadAll(FakeEnumeration& fake, NetworkComputerList& list)
{
    return ReadNetworkEntries([&](void* b, DWORD* s, DWORD* c) { return fake.Read(b, s, c); }, list);
}

TEST(NetworkNeighborhood, KeepsEntriesWithARemoteNameInOrder)
{
    FakeEnumeration fake;
    fake.steps = {{NO_ERROR, L"\\\\PC-01", L"front desk"}, {NO_ERROR, L"", L"no name"}, {NO_ERROR, L"\\\\PC-02", L""}};
    NetworkComputerList list;
    EXPECT_EQ(ReadAll(fake, list), S_OK);
    EXPECT_EQ(list, (NetworkComputerList{{L"\\\\PC-01", L"front desk"}, {L"\\\\PC-02", L""}}));
    EXPECT_EQ(fake.bufferSizes.front(), 16384u);
}

TEST(NetworkNeighborhood, AnEntryLargerThanTheBufferGrowsItOnce)
{
    FakeEnumeration fake;
    fake.steps = {{NO_ERROR, L"\\\\A", L""}, {ERROR_MORE_DATA, L"\\\\B", L"big", 40000}, {NO_ERROR, L"\\\\C", L""}};
    NetworkComputerList list;
    EXPECT_EQ(ReadAll(fake, list), S_OK);
    EXPECT_EQ(list, (NetworkComputerList{{L"\\\\A", L""}, {L"\\\\B", L"big"}, {L"\\\\C", L""}}));
    EXPECT_EQ(fake.calls, 5);
}

TEST(NetworkNeighborhood, FailuresEndTheReadingAndLeaveNothingHalfFilled)
{
    struct Case {
        const char* what;
        std::deque<FakeEnumeration::Step> steps;
        HRESULT result;
        int maxCalls;
    } cases[] = {
        {"an error in the middle", {{NO_ERROR, L"\\\\A", L""}, {ERROR_NO_NETWORK, L"", L""}},
         HRESULT_FROM_WIN32(ERROR_NO_NETWORK), 2},
        // A reader that keeps asking for more without saying how much: asking again would never end.
        {"more data without a larger size", {{ERROR_MORE_DATA, L"\\\\A", L"", 100, true}},
         HRESULT_FROM_WIN32(ERROR_MORE_DATA), 1},
        {"more data beyond any sane size", {{ERROR_MORE_DATA, L"\\\\A", L"", 0x10000000}},
         HRESULT_FROM_WIN32(ERROR_MORE_DATA), 1},
    };
    for (const auto& c : cases) {
        FakeEnumeration fake;
        fake.steps = c.steps;
        NetworkComputerList list = {{L"\\\\OLD", L"kept?"}};
        EXPECT_EQ(ReadAll(fake, list), c.result) << c.what;
        EXPECT_LE(fake.calls, c.maxCalls) << c.what;
        EXPECT_EQ(list, (NetworkComputerList{{L"\\\\OLD", L"kept?"}})) << c.what;
    }
}

// Wine has no network provider: the enumeration fails, the list is emptied and the failure comes back.
TEST(NetworkNeighborhood, PlatformFailureEmptiesTheList)
{
    struct Case {
        const wchar_t* container;
        BOOL ownContext;
    } cases[] = {{nullptr, TRUE}, {nullptr, FALSE}, {L"WORKGROUP", FALSE}};
    for (const auto& c : cases) {
        NetworkComputerList list = {{L"\\\\OLD", L""}};
        HRESULT hr = EnumerateNetworkComputers(c.container, list, c.ownContext);
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
        EXPECT_TRUE(list.empty());
    }
}

} // namespace
