// Folder operations of the registry store. The folders form a tree under the root GUID_NULL, held only as each
// folder's ParentFolderId, so every walk up or down the tree guards against chains that go round in a circle.
#include "GavelinRegistryDB.h"

#include <algorithm>
#include <set>

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/Text.h"
#include "model/ResultCodes.h"
#include "FolderChildren.h"
#include "RegistryStoreNames.h"

namespace {

// What the store answers for folder data whose parent chain goes round in a circle.
const HRESULT kCyclicFolders = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

} // namespace

HRESULT CGavelinRegistryDB::ReadAllFolders(std::vector<CFolder>& folders)
{
    CRegKeyEx list;
    HRESULT hr = OpenList(kFoldersList, KEY_READ, list);
    if (FAILED(hr)) return hr;
    std::vector<GUID> ids;
    hr = EnumRecordIds(list, ids);
    if (FAILED(hr)) return hr;
    for (const GUID& id : ids) {
        CFolder folder;
        hr = ReadFolder(list.Get(), id, folder);
        if (FAILED(hr)) return hr;
        folders.push_back(std::move(folder));
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::FindChildren(const GUID& parentFolderId, std::vector<CFolder>& children)
{
    std::vector<CFolder> all;
    HRESULT hr = ReadAllFolders(all);
    if (FAILED(hr)) return hr;
    for (auto& folder : all) {
        if (GuidEquals(folder.ParentFolderId, parentFolderId)) children.push_back(std::move(folder));
    }
    SortFoldersByName(children);
    return S_OK;
}

HRESULT CGavelinRegistryDB::BuildFolderPath(HKEY folders, const GUID& folderId, std::wstring& path)
{
    std::wstring text;
    std::set<GUID, GuidLess> seen;
    for (GUID current = folderId; !IsNullGuid(current);) {
        if (!seen.insert(current).second) return kCyclicFolders;
        CFolder folder;
        HRESULT hr = ReadFolder(folders, current, folder);
        if (FAILED(hr)) return hr;
        text = L"/" + folder.FolderName + text;
        current = folder.ParentFolderId;
    }
    path = text.empty() ? L"/" : text;
    return S_OK;
}

HRESULT CGavelinRegistryDB::AddFolder(CFolder& folder)
{
    ScopedLock lock(m_lock);
    CRegKeyEx list;
    HRESULT hr = HResultFromWin32(list.Create(HKEY_CURRENT_USER, GetKeyPath(kFoldersList).c_str(), KEY_READ | KEY_WRITE));
    if (FAILED(hr)) return hr;

    std::vector<CFolder> all;
    hr = ReadAllFolders(all);
    if (FAILED(hr)) return hr;
    if (all.size() >= 0xFFFFFFFFu) return E_TOO_MANY_FOLDERS;
    for (const auto& other : all) {
        if (GuidEquals(other.ParentFolderId, folder.ParentFolderId) &&
            EqualsIgnoreAsciiCase(other.FolderName, folder.FolderName)) {
            return E_FOLDER_NAME_EXISTS;
        }
    }

    GUID id;
    hr = CreateGuid(id);
    if (FAILED(hr)) return hr;
    CRegKeyEx key;
    hr = CreateRecordKey(kFoldersList, id, key);
    if (FAILED(hr)) return hr;
    hr = WriteFolderValues(key, folder);
    if (FAILED(hr)) {
        // A folder key without its values would fail every later listing of the folders.
        key.Close();
        list.RecurseDeleteKey(GuidToString(id).c_str());
        return hr;
    }
    folder.FolderId = id;
    return S_OK;
}

HRESULT CGavelinRegistryDB::GetFolders(const GUID& parentFolderId, std::vector<CFolder>& folders)
{
    ScopedLock lock(m_lock);
    folders.clear();
    return FindChildren(parentFolderId, folders);
}

HRESULT CGavelinRegistryDB::GetAllFolders(std::vector<CFolder>& folders)
{
    ScopedLock lock(m_lock);
    return ReadAllFolders(folders);
}

HRESULT CGavelinRegistryDB::DeleteFolder(const GUID& folderId, BOOL recursive)
{
    ScopedLock lock(m_lock);
    // The root is no record; deleting "it" would mean emptying the whole tree.
    if (IsNullGuid(folderId)) return E_FOLDER_IS_ROOT;
    NoteHostNamesChange();

    // The folders to delete, children before their parent and siblings in name order. The whole subtree is known
    // before the first key goes, so that cyclic data is refused with nothing deleted.
    std::vector<GUID> order;
    if (recursive) {
        std::vector<CFolder> all;
        HRESULT hr = ReadAllFolders(all);
        if (FAILED(hr)) return hr;
        const FolderChildren children = MapFolderChildren(std::move(all));

        // Depth first without recursion: the tree's depth has no limit.
        struct Frame {
            GUID id;
            size_t next;
        };
        std::set<GUID, GuidLess> visited{folderId};
        std::vector<Frame> stack{{folderId, 0}};
        while (!stack.empty()) {
            Frame& top = stack.back();
            auto found = children.find(top.id);
            if (found == children.end() || top.next >= found->second.size()) {
                order.push_back(top.id);
                stack.pop_back();
                continue;
            }
            const GUID child = found->second[top.next++].FolderId;
            // Every folder has one parent, so only a chain that leads back into the subtree can meet a folder twice.
            if (!visited.insert(child).second) return kCyclicFolders;
            stack.push_back({child, 0});
        }
    } else {
        order.push_back(folderId);
    }

    // One pass over the hosts finds the hosts of every folder to delete; nothing else of them is needed.
    CRegKeyEx hosts;
    HRESULT hr = OpenList(kHostsList, KEY_READ | KEY_WRITE, hosts);
    if (FAILED(hr)) return hr;
    std::vector<GUID> hostIds;
    hr = EnumRecordIds(hosts, hostIds);
    if (FAILED(hr)) return hr;
    const std::set<GUID, GuidLess> doomed(order.begin(), order.end());
    std::map<GUID, std::vector<std::pair<GUID, GUID>>, GuidLess> hostsByFolder;
    for (const GUID& hostId : hostIds) {
        CRegKeyEx key;
        hr = HResultFromWin32(key.Open(hosts.Get(), GuidToString(hostId).c_str(), KEY_READ));
        if (FAILED(hr)) return hr;
        GUID hostFolder;
        hr = HResultFromWin32(key.QueryGUID(L"FolderId", hostFolder));
        if (FAILED(hr)) return hr;
        if (!doomed.count(hostFolder)) continue;
        GUID assetId = GUID_NULL;
        // A host whose asset id cannot be read is deleted all the same, without an asset record to go with it.
        if (HasAssets() && key.QueryGUID(L"AssetId", assetId) != ERROR_SUCCESS) assetId = GUID_NULL;
        hostsByFolder[hostFolder].emplace_back(hostId, assetId);
    }

    CRegKeyEx folders;
    hr = OpenList(kFoldersList, KEY_READ | KEY_WRITE, folders);
    if (FAILED(hr)) return hr;
    for (const GUID& id : order) {
        for (const auto& [hostId, assetId] : hostsByFolder[id]) {
            hr = DeleteHostKeys(hosts, hostId, assetId);
            if (FAILED(hr)) return hr;
        }
        hr = HResultFromWin32(folders.RecurseDeleteKey(GuidToString(id).c_str()));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CGavelinRegistryDB::WriteFolderChecked(const CFolder& folder)
{
    std::vector<CFolder> siblings;
    HRESULT hr = FindChildren(folder.ParentFolderId, siblings);
    if (FAILED(hr)) return hr;
    for (const auto& other : siblings) {
        if (!GuidEquals(other.FolderId, folder.FolderId) && EqualsIgnoreAsciiCase(other.FolderName, folder.FolderName)) {
            return E_FOLDER_NAME_EXISTS;
        }
    }
    CRegKeyEx key;
    const std::wstring path = GetKeyPath(kFoldersList) + L"\\" + GuidToString(folder.FolderId);
    hr = HResultFromWin32(key.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ | KEY_WRITE));
    if (FAILED(hr)) return hr;
    return WriteFolderValues(key, folder);
}

HRESULT CGavelinRegistryDB::UpdateFolder(CFolder& folder)
{
    ScopedLock lock(m_lock);
    if (IsNullGuid(folder.FolderId)) {
        folder.ParentFolderId = GUID_NULL;
        folder.FolderId = GUID_NULL;
        folder.FolderAttribute = 0;
        folder.FolderName.clear();
        return S_OK;
    }
    return WriteFolderChecked(folder);
}

HRESULT CGavelinRegistryDB::MoveFolder(const GUID& folderId, const GUID& newParentFolderId)
{
    ScopedLock lock(m_lock);
    if (IsNullGuid(folderId)) return E_FOLDER_IS_ROOT;
    if (GuidEquals(folderId, newParentFolderId)) return E_FOLDER_MOVE_TO_SELF;

    CRegKeyEx folders;
    HRESULT hr = OpenList(kFoldersList, KEY_READ, folders);
    if (FAILED(hr)) return hr;

    // The new parent lies below the folder exactly when the folder is on the new parent's chain up to the root.
    // Names cannot tell: a folder may be called "A/B".
    std::set<GUID, GuidLess> seen;
    for (GUID current = newParentFolderId; !IsNullGuid(current);) {
        if (GuidEquals(current, folderId)) return E_FOLDER_MOVE_TO_DESCENDANT;
        if (!seen.insert(current).second) return kCyclicFolders;
        CRegKeyEx key;
        GUID parent;
        // A chain that breaks off (a folder that is gone) does not reach the folder.
        if (key.Open(folders.Get(), GuidToString(current).c_str(), KEY_READ) != ERROR_SUCCESS) break;
        if (key.QueryGUID(L"ParentFolderId", parent) != ERROR_SUCCESS) break;
        current = parent;
    }

    CFolder folder;
    hr = ReadFolder(folders.Get(), folderId, folder);
    if (FAILED(hr)) return hr;
    CFolder newParent;
    hr = ReadFolder(folders.Get(), newParentFolderId, newParent);
    if (FAILED(hr)) return hr;
    folder.ParentFolderId = newParentFolderId;
    return WriteFolderChecked(folder);
}

HRESULT CGavelinRegistryDB::GetFolder(const GUID& folderId, CFolder& folder)
{
    ScopedLock lock(m_lock);
    if (IsNullGuid(folderId)) return ReadFolder(nullptr, folderId, folder);
    CRegKeyEx folders;
    HRESULT hr = OpenList(kFoldersList, KEY_READ, folders);
    if (FAILED(hr)) return hr;
    return ReadFolder(folders.Get(), folderId, folder);
}

HRESULT CGavelinRegistryDB::GetFolderPath(const GUID& folderId, std::wstring& path)
{
    ScopedLock lock(m_lock);
    if (IsNullGuid(folderId)) {
        path = L"/";
        return S_OK;
    }
    CRegKeyEx folders;
    HRESULT hr = OpenList(kFoldersList, KEY_READ, folders);
    if (FAILED(hr)) return hr;
    return BuildFolderPath(folders.Get(), folderId, path);
}
