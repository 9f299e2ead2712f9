/*
 * Groups folders by parent id and sorts each sibling list by name, so one read of all folders
 * gives each parent's children as the store lists them.
 */
#include "FolderChildren.h"

#include <algorithm>

void SortFoldersByName(std::vector<CFolder>& folders)
{
    std::sort(folders.begin(), folders.end(),
              [](const CFolder& a, const CFolder& b) { return lstrcmpW(a.FolderName.c_str(), b.FolderName.c_str()) < 0; });
}

FolderChildren MapFolderChildren(std::vector<CFolder> folders)
{
    FolderChildren children;
    // The map creates a parent's list the first time a child names that parent.
    for (auto& folder : folders) children[folder.ParentFolderId].push_back(std::move(folder));
    for (auto& [parent, list] : children) SortFoldersByName(list);
    return children;
}
