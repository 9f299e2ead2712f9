#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Every message box of the window layer goes through here. Tests put a recorder in place (and answer for the user),
// so a dialog's input check can be driven without a second thread watching for a box to appear.
using MessageBoxHandler = std::function<int(HWND owner, const std::wstring& text, const std::wstring& title, UINT type)>;

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT type);
// An empty handler restores MessageBoxW. Answers the handler that was in place.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
