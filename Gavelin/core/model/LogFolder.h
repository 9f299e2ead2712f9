#pragma once
#include "GavelinObject.h"

#include <string>

// The one action-log node of the navigation tree; never stored.
class CLogFolder : public CGavelinObject {
public:
    GUID LogFolderId = GUID_NULL;
    std::wstring LogFolderName;
    std::wstring Comment;
    DWORD Flag = 0;
};

// {6765C615-55F0-4111-B987-C36E2836E8F4}
constexpr GUID kLogFolderId = {0x6765C615, 0x55F0, 0x4111, {0xB9, 0x87, 0xC3, 0x6E, 0x28, 0x36, 0xE8, 0xF4}};
