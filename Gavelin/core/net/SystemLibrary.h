#pragma once
#include "base/Module.h"

// Loads a library of the system folder by its full path. A bare name would be searched in the program's folder and the
// current folder first, where anyone who can drop a file could put a library of the same name.
HRESULT LoadSystemLibrary(const wchar_t* fileName, CModule& library);
