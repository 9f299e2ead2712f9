#pragma once
#include <windows.h>

#include <string>

// The full path of a loaded module, however long; nullptr names the running program.
HRESULT GetModulePath(HMODULE module, std::wstring& path);
// The folder of a loaded module, as PathRemoveFileSpecW leaves it (without a trailing backslash below a root).
HRESULT GetModuleFolder(HMODULE module, std::wstring& folder);

// The running program's folder without a trailing backslash; empty on failure.
std::wstring GetProgramFolder();
// The running program's file name, e.g. "Gavelin.exe".
std::wstring GetProgramFileName();
// The user's documents folder.
HRESULT GetMyDocumentsFolder(HWND owner, std::wstring& path);
// folder + "\" + name, without doubling a backslash.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& name);
