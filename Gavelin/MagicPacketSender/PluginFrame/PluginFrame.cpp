/*
 * Gives each plug-in DLL the bodies of its exports. The entry point stores the module handle, and
 * everything that reads the DLL's own path, version or strings goes through that handle. The
 * export bodies catch exceptions and answer with a failure result instead. Buffers the host passes
 * are read and written only within the counts it gives, and answers are composed before anything
 * is copied into them.
 */
#include "PluginFrame.h"

#include "PluginResource.h"

#include "base/ErrorText.h"
#include "base/FileVersionInfo.h"
#include "base/GavelinParams.h"
#include "base/ProgramPaths.h"
#include "base/ResourceString.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Null until the process-attach notification; GetPluginPath and the string loads depend on it
// being set.
HMODULE g_pluginModule = nullptr;

// A distinct object, so that its address cannot be mistaken for any module name.
const wchar_t kOwnMessageTableTag[] = L"";

void LoadField(UINT id, WCHAR* field, int count)
{
    // LoadStringW cuts to count - 1 characters and terminates; an absent string leaves the zeroed field empty.
    LoadStringW(g_pluginModule, id, field, count);
    field[count - 1] = L'\0';
}

} // namespace

const wchar_t* const kOwnMessageTable = kOwnMessageTableTag;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Only process attach sets it; thread and detach notifications leave it alone.
    if (reason == DLL_PROCESS_ATTACH) g_pluginModule = instance;
    return TRUE;
}

HMODULE GetPluginModule()
{
    return g_pluginModule;
}

std::wstring GetPluginPath()
{
    std::wstring path;
    if (FAILED(GetModulePath(g_pluginModule, path))) return std::wstring();
    return path;
}

std::wstring LoadPluginString(UINT id)
{
    return LoadModuleString(g_pluginModule, id);
}

HRESULT GetPluginInfo(PLUGININFOW* info, const GUID& pluginId) noexcept
{
    try {
        // The Size check keeps a record of another layout from being written past its end.
        if (!info || info->Size != kPluginInfoSize) return E_INVALIDARG;

        CFileVersionInfo version;
        const std::wstring path = GetPluginPath();
        if (path.empty() || !version.Load(path.c_str())) return E_FAIL;
        const VS_FIXEDFILEINFO* fixed = version.GetFixedFileInfo();
        if (!fixed) return E_FAIL;

        // Built aside and copied in one go: a failure above leaves the caller's record exactly as it was.
        PLUGININFOW filled = {};
        filled.PluginId = pluginId;
        filled.VersionMajor = HIWORD(fixed->dwFileVersionMS);
        filled.VersionMinor = LOWORD(fixed->dwFileVersionMS);
        filled.VersionBuild = HIWORD(fixed->dwFileVersionLS);
        filled.VersionRevision = LOWORD(fixed->dwFileVersionLS);
        LoadField(IDS_PLUGIN_FILENAME, filled.FileName, ARRAYSIZE(filled.FileName));
        LoadField(IDS_PLUGIN_COPYRIGHT, filled.Copyright, ARRAYSIZE(filled.Copyright));
        LoadField(IDS_PLUGIN_DISPLAYNAME, filled.DisplayName, ARRAYSIZE(filled.DisplayName));
        LoadField(IDS_PLUGIN_DESCRIPTION, filled.Description, ARRAYSIZE(filled.Description));

        // The copy skips the record's leading DWORD, so the Size the caller set stays as it was.
        memcpy(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), reinterpret_cast<const BYTE*>(&filled) + sizeof(DWORD),
               sizeof(PLUGININFOW) - sizeof(DWORD));
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

BOOL GetMessageFromTables(DWORD code, LPWSTR buffer, DWORD* size, std::initializer_list<const wchar_t*> sources) noexcept
{
    try {
        if (!size) return FALSE;
        std::wstring ownPath;
        for (const wchar_t* source : sources) {
            const wchar_t* module = source;
            // The plug-in's own path is looked up only when the list names kOwnMessageTable;
            // without a path that source is skipped.
            if (source == kOwnMessageTable) {
                ownPath = GetPluginPath();
                if (ownPath.empty()) continue;
                module = ownPath.c_str();
            }
            DWORD bytes = *size;
            DWORD error = FormatErrorMessage(code, buffer, &bytes, module);
            // A module without the message is retried against the system's table, e.g. a plain
            // Win32 error code asked of the plug-in's own table.
            if (module && error == ERROR_MR_MID_NOT_FOUND) {
                bytes = *size;
                error = FormatErrorMessage(code, buffer, &bytes, nullptr);
            }
            if (error == ERROR_SUCCESS) return TRUE;
            // A text too long for the buffer ends the search with the needed byte count, instead
            // of trying the next source.
            if (error == ERROR_MORE_DATA) {
                *size = bytes;
                return FALSE;
            }
        }
        // Reached when no source had the text; errors other than ERROR_MORE_DATA only move the
        // loop on to the next source.
        return FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL GetStringTableMessage(DWORD code, LPWSTR buffer, DWORD* size, DWORD firstCode, DWORD lastCode) noexcept
{
    try {
        // With no room even for the terminator nothing can be written; "size - 1" must not wrap around.
        if (!buffer || !size || *size == 0) return FALSE;
        std::wstring text;
        if (code >= firstCode && code <= lastCode) {
            // Subtracting gives the string id; e.g. code 0x800703E9 loads string 1001.
            text = LoadPluginString(code - 0x80070000u);
        } else {
            wchar_t system[256] = {};
            DWORD bytes = sizeof(system);
            if (FormatErrorMessage(code, system, &bytes, nullptr) != ERROR_SUCCESS) return FALSE;
            text = system;
        }
        if (text.empty()) return FALSE;
        // e.g. *size 5 and "Access denied" leave "Acce" and the terminator.
        const size_t count = std::min<size_t>(text.size(), *size - 1);
        memcpy(buffer, text.data(), count * sizeof(wchar_t));
        buffer[count] = L'\0';
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

HRESULT CopyOptionValue(LPCWSTR options, LPCWSTR key, LPWSTR buffer, DWORD cch) noexcept
{
    try {
        if (!buffer) return E_INVALIDARG;
        CGavelinParams params;
        if (!params.Parse(options)) return E_INVALIDARG;
        const std::wstring value = params.GetParam(key);
        // The value must leave room for its terminator: "abc" needs cch 4, so cch 3 fails.
        if (value.size() >= cch) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void CopyOptionText(const std::wstring& text, LPWSTR options, DWORD cch) noexcept
{
    if (!options || cch == 0) return;
    // e.g. cch 10 and a 20-character text give 8 characters and a terminator at index 8; cch 1
    // gives only the terminator.
    const size_t count = std::min<size_t>(text.size(), cch >= 2 ? cch - 2 : 0);
    memcpy(options, text.data(), count * sizeof(wchar_t));
    options[count] = L'\0';
}
