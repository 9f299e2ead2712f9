#include "ProgramPaths.h"

#include <shlobj.h>
#include <shlwapi.h>

namespace {

bool ModulePath(wchar_t (&buffer)[MAX_PATH])
{
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return n != 0 && n < MAX_PATH;
}

} // namespace

std::wstring GetProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (!ModulePath(path)) return std::wstring();
    if (!PathRemoveFileSpecW(path)) return std::wstring();
    return path;
}

std::wstring GetProgramFileName()
{
    wchar_t path[MAX_PATH] = {};
    if (!ModulePath(path)) return std::wstring();
    return PathFindFileNameW(path);
}

HRESULT GetMyDocumentsFolder(HWND owner, std::wstring& path)
{
    LPITEMIDLIST items = nullptr;
    HRESULT hr = SHGetSpecialFolderLocation(owner, CSIDL_PERSONAL, &items);
    if (FAILED(hr)) return hr;
    wchar_t buffer[MAX_PATH] = {};
    BOOL found = SHGetPathFromIDListW(items, buffer);
    CoTaskMemFree(items);
    if (!found || buffer[0] == L'\0') return E_FAIL;
    path = buffer;
    return S_OK;
}

std::wstring CombinePath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty()) return name;
    if (folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L"\\" + name;
}
