#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "base/Guid.h"
#include "model/Folder.h"

// The folder tree as its walks need it: every folder under the id of its parent (GUID_NULL: the top level).
using FolderChildren = std::map<GUID, std::vector<CFolder>, GuidLess>;

// Siblings in the order the store lists them: by FolderName with lstrcmpW (the user's locale, case-sensitive).
void SortFoldersByName(std::vector<CFolder>& folders);

// Folders in the store's order, grouped by parent and each group sorted by name; a parent's list is then exactly what
// GetFolders answers for it, so one read of all folders can stand in for one GetFolders per folder.
FolderChildren MapFolderChildren(std::vector<CFolder> folders);
