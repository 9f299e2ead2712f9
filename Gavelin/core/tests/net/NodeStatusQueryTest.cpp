/*
 * Tests the NetBIOS node status message handling apart from any network. The request must be the
 * fixed wildcard NBSTAT question, a reply must come from the queried address and carry this
 * query's transaction id, and the unit id is taken from replies built by MakeReply. Each malformed
 * or truncated reply must fail with E_FAIL and leave the caller's MAC bytes as they were.
 */
#include "net/NodeStatusQuery.h"

#include "NodeStatusReplies.h"

#include <gtest/gtest.h>

namespace {

using namespace nbstat_test;

TEST(NodeStatusQuery, RequestIsTheWildcardNbstatQuestion)
{
    BYTE request[kNodeStatusRequestSize];
    BuildNodeStatusRequest(0x1234, request);
    // The id 0x1234 goes out high byte first, then flags 0x0010 and one question with no other
    // records; the 32-character encoded name starts with the wildcard's pair and continues with
    // fifteen "AA" pairs.
    Bytes expected = {0x12, 0x34, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 32, 'C', 'K'};
    for (int i = 0; i < 15; ++i) {
        expected.push_back('A');
        expected.push_back('A');
    }
    // The name's zero terminator, then query type 0x0021 and class 0x0001, both high byte first.
    expected.insert(expected.end(), {0x00, 0x00, 0x21, 0x00, 0x01});
    EXPECT_EQ(Bytes(request, request + sizeof(request)), expected);
}

TEST(NodeStatusQuery, OnlyTheQueriedHostsAnswerToThisQueryCounts)
{
    auto from = [](DWORD address) {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(137);
        a.sin_addr.s_addr = htonl(address);
        return a;
    };
    const Bytes reply = MakeReply(0x4321);
    struct Case {
        const char* what;
        sockaddr_in from;
        size_t size;
        WORD transactionId;
        // Only the first case is accepted; 0x2143 fails because the id is compared as sent on the
        // wire, and a size of 1 cannot hold the two id bytes.
        bool accepted;
    } cases[] = {
        {"the host, this query", from(0x0A000005), reply.size(), 0x4321, true},
        {"another host", from(0x0A000006), reply.size(), 0x4321, false},
        {"another query", from(0x0A000005), reply.size(), 0x4322, false},
        {"the id bytes the other way round", from(0x0A000005), reply.size(), 0x2143, false},
        {"too short for an id", from(0x0A000005), 1, 0x4321, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsReplyToQuery(c.from, 0x0A000005, reply.data(), c.size, c.transactionId), c.accepted) << c.what;
    }
}

TEST(NodeStatusQuery, ParsesTheUnitIdOfAWellFormedAnswer)
{
    struct Case {
        const char* what;
        ReplyShape shape;
    } cases[] = {
        {"a name table of two", ReplyShape{}},
        {"an empty name table", ReplyShape{.names = 0}},
        {"a compressed answer name", ReplyShape{.compressedName = true}},
    };
    // Neither an empty name table nor a compressed answer name changes where the parser finds the
    // six unit id bytes, so every shape yields kMac.
    for (const auto& c : cases) {
        Bytes reply = MakeReply(7, c.shape);
        BYTE mac[6] = {};
        EXPECT_EQ(ParseNodeStatusReply(reply.data(), reply.size(), mac), S_OK) << c.what;
        EXPECT_EQ(Mac(mac), Mac(kMac)) << c.what;
    }
}

TEST(NodeStatusQuery, RefusesRepliesWithoutAUsableAdapterAddress)
{
    struct Case {
        const char* what;
        ReplyShape shape;
    } cases[] = {
        {"no answer", ReplyShape{.answers = 0}},
        {"two answers", ReplyShape{.answers = 2}},
        {"a question echoed", ReplyShape{.questions = 1}},
        {"an authority record", ReplyShape{.authorities = 1}},
        {"an additional record", ReplyShape{.additional = 1}},
        {"an answer of another type", ReplyShape{.type = 0x0020}},
        {"an all-zero unit id", ReplyShape{.mac = kZeroMac}},
        {"data longer than received", ReplyShape{.extraDataLength = 1}},
        {"a name table past the data", ReplyShape{.announcedExtra = 10}},
    };
    // The MAC starts as all 9s so that any partial write before the refusal would show.
    for (const auto& c : cases) {
        Bytes reply = MakeReply(7, c.shape);
        BYTE mac[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ParseNodeStatusReply(reply.data(), reply.size(), mac), E_FAIL) << c.what;
        EXPECT_EQ(Mac(mac), Bytes(6, 9)) << c.what;
    }
}

TEST(NodeStatusQuery, RefusesEveryTruncatedReply)
{
    // The record announces its statistics after the unit id too: a reply cut anywhere is refused, even after the MAC.
    Bytes reply = MakeReply(7);
    // Every prefix from 0 bytes up to one byte short of the whole reply is tried.
    for (size_t size = 0; size < reply.size(); ++size) {
        BYTE mac[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ParseNodeStatusReply(reply.data(), size, mac), E_FAIL) << size;
        EXPECT_EQ(Mac(mac), Bytes(6, 9)) << size;
    }
    BYTE mac[6] = {};
    // The full reply succeeds, so the refusals above come from the truncation alone.
    EXPECT_EQ(ParseNodeStatusReply(reply.data(), reply.size(), mac), S_OK);
}

} // namespace
