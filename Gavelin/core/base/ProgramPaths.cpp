/*
 * Finds the paths of loaded modules, the program's folder and file name, and the user's documents
 * folder, and joins folder and file names. GetModulePath grows its buffer until the name fits. The
 * folder and file-name helpers build on it and give empty text where they cannot report an error.
 */
#include "ProgramPaths.h"

#include "LastError.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

namespace {

// The longest path the platform hands out, in characters with the terminator.
constexpr DWORD kLongestPath = 32768;

} // namespace

HRESULT GetModulePath(HMODULE module, std::wstring& path)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // Cleared first, so that HResultFromLastError sees only this call's error.
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return HResultFromLastError();
        // A path that fills the buffer was cut short (older systems do not even say so).
        if (n < buffer.size()) {
            path.assign(buffer.data(), n);
            return S_OK;
        }
        // Sizes double from 260 to 33280. A path that still fills the 33280-character buffer gives
        // ERROR_FILENAME_EXCED_RANGE instead of looping on.
        if (buffer.size() >= kLongestPath) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        buffer.resize(buffer.size() * 2);
    }
}

HRESULT GetModuleFolder(HMODULE module, std::wstring& folder)
{
    std::wstring path;
    HRESULT hr = GetModulePath(module, path);
    if (FAILED(hr)) return hr;
    if (!PathRemoveFileSpecW(path.data())) return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    // PathRemoveFileSpecW writes a NUL in place; the length is cut to it so that the string keeps
    // no characters of the removed file name.
    path.resize(wcslen(path.c_str()));
    folder = std::move(path);
    return S_OK;
}

std::wstring GetProgramFolder()
{
    std::wstring folder;
    if (FAILED(GetModuleFolder(nullptr, folder))) return std::wstring();
    return folder;
}

std::wstring GetProgramFileName()
{
    std::wstring path;
    if (FAILED(GetModulePath(nullptr, path))) return std::wstring();
    return PathFindFileNameW(path.c_str());
}

HRESULT GetMyDocumentsFolder(HWND owner, std::wstring& path)
{
    LPITEMIDLIST items = nullptr;
    HRESULT hr = SHGetSpecialFolderLocation(owner, CSIDL_PERSONAL, &items);
    if (FAILED(hr)) return hr;
    wchar_t buffer[MAX_PATH] = {};
    BOOL found = SHGetPathFromIDListW(items, buffer);
    CoTaskMemFree(items);
    // An empty path from a successful call counts as a failure too.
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
