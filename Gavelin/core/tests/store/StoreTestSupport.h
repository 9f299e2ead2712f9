#pragma once
// Shared set-up of the store tests: a scratch HKEY_CURRENT_USER, an initial-data loader with the 26 groups, records
// with every field set, and raw registry access for looking at (and damaging) what the store wrote.
#include <windows.h>

#include <string>
#include <vector>

#include "base/Guid.h"
#include "model/ResultCodes.h"
#include "store/GavelinRegistryDB.h"

#include "support/RawRegistry.h"
#include "support/ScratchRegistry.h"

#include <gtest/gtest.h>

namespace storetest {

inline const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
inline const HRESULT kInvalidData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
inline const HRESULT kMoreData = HRESULT_FROM_WIN32(ERROR_MORE_DATA);

// The fixed id of group letter i (0 = A), as the initial data file would carry it.
inline GUID GroupIdOf(int index)
{
    return GUID{0x6A0C0000u + static_cast<unsigned long>(index), 0x1D2E, 0x4F30, {0x81, 0x42, 0, 0, 0, 0, 0, 0x01}};
}

inline CGavelinData InitialData()
{
    CGavelinData data;
    for (int i = 0; i < 26; ++i) {
        CGroup group;
        group.GroupId = GroupIdOf(i);
        group.GroupName = std::wstring(L"グループ") + static_cast<wchar_t>(L'A' + i);
        group.GroupFlag = 1u << i;
        data.Groups.push_back(group);
    }
    return data;
}

// Counts its calls, so that tests can tell whether the initial data was read.
struct CountingLoader {
    int* calls;
    HRESULT operator()(CGavelinData& data) const
    {
        ++*calls;
        data = InitialData();
        return S_OK;
    }
};

inline DefaultDataLoader TestLoader()
{
    return [](CGavelinData& data) {
        data = InitialData();
        return S_OK;
    };
}

inline std::wstring ProductKey(DWORD version)
{
    return version >= kStoreVersion2015 ? L"Software\\Tanwick\\Gavelin 2015" : L"Software\\Tanwick\\Gavelin 2010";
}

inline std::wstring ListPath(const wchar_t* list, DWORD version = kStoreVersion2015)
{
    return ProductKey(version) + L"\\Settings\\" + list;
}

inline std::wstring RecordPath(const wchar_t* list, const GUID& id, DWORD version = kStoreVersion2015)
{
    return ListPath(list, version) + L"\\" + GuidToString(id);
}

inline CFolder Folder(const wchar_t* name, const GUID& parent = GUID_NULL)
{
    CFolder folder;
    folder.FolderName = name;
    folder.ParentFolderId = parent;
    return folder;
}

inline CHost Host(const wchar_t* displayName, const GUID& folderId = GUID_NULL)
{
    CHost host;
    host.DisplayName = displayName;
    host.HostName = displayName;
    host.FolderId = folderId;
    return host;
}

// A store of the given version with its lists created and the 26 groups imported, as after a first run.
class StoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_store.Initialize(), S_OK); }
    void TearDown() override { RegistryFaultInjector::Clear(); }

    GUID AddFolder(const wchar_t* name, const GUID& parent = GUID_NULL)
    {
        CFolder folder = Folder(name, parent);
        EXPECT_EQ(m_store.AddFolder(folder), S_OK) << testing::PrintToString(std::wstring(name));
        return folder.FolderId;
    }
    CHost AddHost(const wchar_t* name, const GUID& folderId = GUID_NULL)
    {
        CHost host = Host(name, folderId);
        EXPECT_EQ(m_store.AddHost(host), S_OK) << testing::PrintToString(std::wstring(name));
        return host;
    }
    CHost ReadHost(const GUID& id)
    {
        std::vector<CHost> hosts;
        EXPECT_EQ(m_store.GetHostsByIds({id}, hosts), S_OK);
        return hosts.empty() ? CHost() : hosts[0];
    }
    std::vector<std::wstring> Names(const std::vector<CHost>& hosts)
    {
        std::vector<std::wstring> names;
        for (const auto& host : hosts) names.push_back(host.DisplayName);
        return names;
    }

    ScratchRegistry m_scratch;
    CGavelinRegistryDB m_store{kStoreVersion2015, TestLoader()};
};

} // namespace storetest
