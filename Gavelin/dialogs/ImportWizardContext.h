#pragma once
#include <windows.h>

#include <functional>

class CGavelinDB;

// What the import wizard's pages need of the program around them.
struct ImportWizardContext {
    CGavelinDB* Store = nullptr;  // folder paths, groups and the new hosts; null when the program has none
    // Asks the user for the folder of the new hosts (GUID_NULL: the top of the folder tree); FALSE when none was
    // chosen. Null: the folder cannot be changed.
    std::function<bool(HWND owner, GUID& folderId)> ChooseFolder;
};
