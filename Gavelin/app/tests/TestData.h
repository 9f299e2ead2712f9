#pragma once
#include "base/Guid.h"
#include "model/GavelinData.h"
#include "store/GavelinRegistryDB.h"

#include <string>

#include <gtest/gtest.h>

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

// That many hosts in the test's store, "pc-0" up, imported at once: adding them one by one checks each name against
// every host before it. No power check: a status run sets each one's status to unknown.
inline void ImportHosts(int count)
{
    CGavelinData data;
    for (int i = 0; i < count; ++i) {
        CHost host;
        CreateGuid(host.HostId);
        host.DisplayName = host.HostName = L"pc-" + std::to_wstring(i);
        host.PowerCheckMethod = PowerCheckNone;
        host.PowerStatus = PowerStatusOn;
        data.Hosts.push_back(host);
    }
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& groups) { return LoadTestGroups(groups, 2); });
    EXPECT_EQ(S_OK, store.ImportAll(data));
}
