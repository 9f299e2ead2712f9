#pragma once
// Node status replies for the tests, shaped as a Windows host sends them.
#include <windows.h>

#include <vector>

namespace nbstat_test {

using Bytes = std::vector<BYTE>;

inline const BYTE kMac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
inline const BYTE kOtherMac[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
inline const BYTE kZeroMac[6] = {};

inline void PutWord(Bytes& b, WORD value)
{
    b.push_back(static_cast<BYTE>(value >> 8));
    b.push_back(static_cast<BYTE>(value & 0xFF));
}

struct ReplyShape {
    WORD questions = 0, answers = 1, authorities = 0, additional = 0;
    bool compressedName = false;
    WORD type = 0x0021;
    BYTE names = 2;
    const BYTE* mac = kMac;
    int extraDataLength = 0;   // added to RDLENGTH without adding bytes
    BYTE announcedExtra = 0;   // added to the name count without adding entries
};

// A node status reply as a Windows host sends it: the name table, the unit id and the statistics after it.
inline Bytes MakeReply(WORD transactionId, const ReplyShape& shape = ReplyShape())
{
    Bytes b;
    PutWord(b, transactionId);
    PutWord(b, 0x8400);
    PutWord(b, shape.questions);
    PutWord(b, shape.answers);
    PutWord(b, shape.authorities);
    PutWord(b, shape.additional);
    if (shape.compressedName) {
        PutWord(b, 0xC00C);
    } else {
        b.push_back(32);
        b.push_back('C');
        b.push_back('K');
        for (int i = 0; i < 15; ++i) {
            b.push_back('A');
            b.push_back('A');
        }
        b.push_back(0);
    }
    PutWord(b, shape.type);
    PutWord(b, 1);
    PutWord(b, 0);
    PutWord(b, 0);   // TTL
    Bytes data;
    data.push_back(static_cast<BYTE>(shape.names + shape.announcedExtra));
    for (int n = 0; n < shape.names; ++n) {
        const char name[] = "GVHOST         ";
        data.insert(data.end(), name, name + 15);
        data.push_back(static_cast<BYTE>(n == 0 ? 0x00 : 0x20));
        data.push_back(0x04);
        data.push_back(0x00);
    }
    data.insert(data.end(), shape.mac, shape.mac + 6);
    data.resize(data.size() + 40, 0);   // statistics
    PutWord(b, static_cast<WORD>(data.size() + shape.extraDataLength));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes Mac(const BYTE* mac) { return Bytes(mac, mac + 6); }

} // namespace nbstat_test
