#pragma once
#include <windows.h>

#include <string>

// A string of a module's string table in one language, found without the thread's language choice. "<no block>"
// when the module has no such block in that language.
std::wstring StringInLanguage(HMODULE module, UINT id, WORD language);
