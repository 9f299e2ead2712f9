/*
 * Lists the group letters of a bit mask: for mask 5, bits 0 and 2 give "A,C".
 */
#include "Group.h"

std::wstring GroupFlagToLetters(DWORD mask)
{
    std::wstring letters;
    for (int bit = 0; bit < 26; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if (!letters.empty()) letters.push_back(L',');
        letters.push_back(static_cast<wchar_t>(L'A' + bit));
    }
    return letters;
}
