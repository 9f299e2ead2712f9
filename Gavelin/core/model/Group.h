#pragma once
#include "GavelinObject.h"

#include <string>

// One of the 26 fixed groups A to Z; GroupFlag is its single bit in a host's GroupFlag (bit 0 = A).
class CGroup : public CGavelinObject {
public:
    GUID GroupId = GUID_NULL;
    std::wstring GroupName;
    std::wstring Comment;
    DWORD GroupFlag = 0;

    bool operator==(const CGroup&) const = default;
};

// The letters of the set bits 0 to 25, "A" for bit 0, joined by ",": "A,B" for 3.
std::wstring GroupFlagToLetters(DWORD mask);
