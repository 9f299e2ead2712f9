#include "net/NetworkNeighborhood.h"

#include <winnetwk.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace {

// Where the fake puts a string of an entry.
enum class Placement {
    Behind,         // behind the entries, as the platform lays it out
    AtEnd,          // its terminator in the last character of the buffer
    Unterminated,   // running up to the end of the buffer with no terminator
    Outside,        // in memory of the test, outside the buffer
    PastEnd,        // at the first byte after the buffer
};

// Text outside every buffer of the reader: readable, so only a check of where it lies can refuse it.
const wchar_t kOutsideText[] = L"\\\\OUTSIDE";

// A stand-in for WNetEnumResourceW: answers from a list of steps, one per call, and counts the calls.
struct FakeEnumeration {
    struct Step {
        DWORD result;
        std::wstring remoteName;   // for NO_ERROR; empty: an entry without a remote name
        std::wstring comment;
        DWORD neededSize = 0;      // for ERROR_MORE_DATA
        bool stuck = false;        // ERROR_MORE_DATA whatever the buffer
        DWORD claimedCount = 1;    // the count returned; the entries past the first are well-formed "\\GHOST"s
        Placement namePlace = Placement::Behind;
        Placement commentPlace = Placement::Behind;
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
        // The entries with their strings behind them, as the platform lays them out.
        memset(buffer, 0, *size);
        auto* entries = static_cast<NETRESOURCEW*>(buffer);
        wchar_t* text = reinterpret_cast<wchar_t*>(entries + step.claimedCount);
        wchar_t* bufferEnd = reinterpret_cast<wchar_t*>(static_cast<BYTE*>(buffer) + *size);
        auto place = [&](const std::wstring& value, Placement where) -> wchar_t* {
            if (value.empty()) return nullptr;
            switch (where) {
            case Placement::Behind: {
                wchar_t* at = text;
                wcscpy(at, value.c_str());
                text += value.size() + 1;
                return at;
            }
            case Placement::AtEnd: {
                wchar_t* at = bufferEnd - (value.size() + 1);
                wcscpy(at, value.c_str());
                return at;
            }
            case Placement::Unterminated: {
                wchar_t* at = bufferEnd - value.size();
                wmemcpy(at, value.c_str(), value.size());
                return at;
            }
            case Placement::Outside: return const_cast<wchar_t*>(kOutsideText);
            case Placement::PastEnd: return bufferEnd;
            }
            return nullptr;
        };
        entries[0].lpRemoteName = place(step.remoteName, step.namePlace);
        entries[0].lpComment = place(step.comment, step.commentPlace);
        for (DWORD i = 1; i < step.claimedCount; ++i) entries[i].lpRemoteName = place(L"\\\\GHOST", Placement::Behind);
        *count = step.claimedCount;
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

// One entry is read per call, whatever count comes back, and an entry whose strings do not lie wholly inside the
// buffer is passed over; the entries around it are kept.
TEST(NetworkNeighborhood, ReadsOneEntryPerCallAndOnlyFromInsideTheBuffer)
{
    using P = Placement;
    struct Case {
        const char* what;
        FakeEnumeration::Step step;
        NetworkComputerList expected;   // between "\\A" and "\\Z"
    } cases[] = {
        {"a count larger than one", {NO_ERROR, L"\\\\B", L"b", 0, false, 3}, {{L"\\\\B", L"b"}}},
        {"a name at the very end of the buffer",
         {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::AtEnd}, {{L"\\\\B", L"b"}}},
        {"a comment at the very end of the buffer",
         {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::Behind, P::AtEnd}, {{L"\\\\B", L"b"}}},
        {"a name outside the buffer", {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::Outside}, {}},
        {"a name just past the buffer", {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::PastEnd}, {}},
        {"a name without terminator", {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::Unterminated}, {}},
        {"a comment outside the buffer", {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::Behind, P::Outside}, {}},
        {"a comment just past the buffer", {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::Behind, P::PastEnd}, {}},
        {"a comment without terminator",
         {NO_ERROR, L"\\\\B", L"b", 0, false, 1, P::Behind, P::Unterminated}, {}},
        {"a count larger than one and a name outside", {NO_ERROR, L"\\\\B", L"b", 0, false, 4, P::Outside}, {}},
    };
    for (const auto& c : cases) {
        FakeEnumeration fake;
        fake.steps = {{NO_ERROR, L"\\\\A", L"a"}, c.step, {NO_ERROR, L"\\\\Z", L""}};
        NetworkComputerList expected = {{L"\\\\A", L"a"}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.emplace_back(L"\\\\Z", L"");
        NetworkComputerList list;
        EXPECT_EQ(ReadAll(fake, list), S_OK) << c.what;
        EXPECT_EQ(list, expected) << c.what;
        EXPECT_EQ(fake.calls, 4) << c.what;
    }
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

} // namespace
