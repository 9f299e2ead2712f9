#pragma once
// Where the kit fixture DLLs of core_plugin_tests are, and small helpers around them.

#include "KitIds.h"

#include "base/Guid.h"
#include "base/ProgramPaths.h"

#include <windows.h>

#include <string>

// The full path of a fixture DLL in one of the plug-in folders beside the test program.
inline std::wstring KitPath(const wchar_t* folder, const wchar_t* file)
{
    return CombinePath(CombinePath(GetProgramFolder(), folder), file);
}

inline GUID KitId(const wchar_t* text)
{
    GUID id = GUID_NULL;
    GuidFromString(text, &id);
    return id;
}

// Whether a library of that full path is mapped in this process (as a library, not as a data file).
inline bool IsLoaded(const std::wstring& path)
{
    return GetModuleHandleW(path.c_str()) != nullptr;
}
