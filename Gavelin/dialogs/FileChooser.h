#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Asks the user for a file to open: the common file dialog, or a test's handler in its place (the dialog is a modal
// loop of the shell's own that no test can drive). TRUE with the chosen full path.
BOOL ChooseFileToOpen(HWND owner, const wchar_t* defaultExtension, std::wstring& path);

using OpenFileHandler = std::function<BOOL(HWND owner, const std::wstring& defaultExtension, std::wstring& path)>;
// An empty handler restores the file dialog; answers the previous handler.
OpenFileHandler SetOpenFileHandler(OpenFileHandler handler);
