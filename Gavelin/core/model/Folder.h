#pragma once
#include "GavelinObject.h"

#include <string>

// A folder of the host tree. The root is no record: GUID_NULL stands for it.
class CFolder : public CGavelinObject {
public:
    GUID ParentFolderId = GUID_NULL;
    GUID FolderId = GUID_NULL;
    std::wstring FolderName;
    DWORD FolderAttribute = 0;

    bool operator==(const CFolder&) const = default;
};
