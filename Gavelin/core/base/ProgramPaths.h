#pragma once
#include <windows.h>

#include <string>

// The running program's folder without a trailing backslash; empty on failure.
std::wstring GetProgramFolder();
// The running program's file name, e.g. "Gavelin.exe".
std::wstring GetProgramFileName();
// The user's documents folder.
HRESULT GetMyDocumentsFolder(HWND owner, std::wstring& path);
// folder + "\" + name, without doubling a backslash.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& name);
