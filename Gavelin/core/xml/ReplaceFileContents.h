#pragma once
#include <windows.h>

#include <string>

// Gives the file at path exactly these bytes, or leaves it as it was. The bytes go to a new file beside it first,
// which replaces the old one only once it is complete and flushed; a failure at any step removes the new file and
// leaves the old one byte for byte. Other writers are shut out of the new file while it is written.
HRESULT ReplaceFileContents(const wchar_t* path, const std::string& bytes);
