/*
 * Builds the full path of a library in the system folder and loads it into library.
 */
#include "SystemLibrary.h"

#include "base/LastError.h"

#include <string>

HRESULT LoadSystemLibrary(const wchar_t* fileName, CModule& library)
{
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0) return HResultFromLastError();
    // A result of MAX_PATH or more is the size needed, not a path written.
    if (length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_BUFFER_OVERFLOW);
    std::wstring path(folder, length);
    if (path.back() != L'\\') path += L'\\';
    path += fileName;
    return library.Load(path.c_str());
}
