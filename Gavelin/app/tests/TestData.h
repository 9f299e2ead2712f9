#pragma once
#include "model/GavelinData.h"

#include <string>

// Initial data of a test store: the first count groups, A first; group B has a comment.
inline HRESULT LoadTestGroups(CGavelinData& data, int count)
{
    for (int i = 0; i < count; ++i) {
        CGroup group;
        group.GroupId = GUID{0x6A0C0000u + static_cast<unsigned long>(i), 1, 2, {3}};
        group.GroupName = std::wstring(L"グループ") + static_cast<wchar_t>(L'A' + i);
        group.GroupFlag = 1u << i;
        if (i == 1) group.Comment = L"営業部";
        data.Groups.push_back(group);
    }
    return S_OK;
}
