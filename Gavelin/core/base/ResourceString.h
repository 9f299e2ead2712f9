#pragma once
#include <windows.h>

#include <string>

// Modules searched for string resources before the program itself (a resource library, the OEM library).
void AddResourceModule(HMODULE module);
void RemoveResourceModule(HMODULE module);

// The string of that id from the first module that holds it; empty when none does.
std::wstring LoadResourceString(UINT id);
// The string of that id from one module; empty when it has none.
std::wstring LoadModuleString(HMODULE module, UINT id);
