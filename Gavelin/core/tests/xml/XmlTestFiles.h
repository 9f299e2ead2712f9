#pragma once
#include <windows.h>

#include <string>

#include "support/TestPaths.h"

// A hand-written file of tests/xml/files.
inline std::wstring XmlFixture(const wchar_t* name)
{
    return SourcePath(L"Gavelin/core/tests/xml/files/") + name;
}

// The whole file, or an empty string with ok false.
std::string ReadBytes(const std::wstring& path, bool* ok = nullptr);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// Names of the files in a folder (no "." and "..").
std::wstring ListFolder(const std::wstring& folder);
