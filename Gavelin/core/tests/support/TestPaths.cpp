/*
 * Turns the build and source directories, compiled in as Unix paths, into Windows paths on Wine's
 * Z: drive, and builds the bin, fixture and scratch paths from them. ScratchFolder creates
 * test-scratch below the build tree, ignoring the result of CreateDirectoryW, so an existing
 * folder is fine. It then creates a GUID-named folder inside it, and on destruction deletes that
 * folder with all its content through the shell without any UI.
 */
#include "TestPaths.h"

#include "base/Guid.h"
#include "base/Text.h"

#include <windows.h>

#include <shellapi.h>

namespace {

std::wstring UnixToWindows(const char* unixPath, const std::wstring& relative)
{
    std::wstring path = L"Z:" + FromUtf8(unixPath);
    if (!relative.empty()) path += L"/" + relative;
    for (auto& c : path) {
        // For example, "/src/build" with "bin/a.dll" becomes "Z:\src\build\bin\a.dll".
        if (c == L'/') c = L'\\';
    }
    return path;
}

} // namespace

std::wstring BuildPath(const std::wstring& relative)
{
    return UnixToWindows(GAVELIN_TEST_BUILD_DIR, relative);
}

std::wstring SourcePath(const std::wstring& relative)
{
    return UnixToWindows(GAVELIN_TEST_SOURCE_DIR, relative);
}

std::wstring BinPath(const std::wstring& relative)
{
    return BuildPath(relative.empty() ? L"bin" : L"bin/" + relative);
}

std::wstring FixturePath(const std::wstring& relative)
{
    return BuildPath(relative.empty() ? L"fixtures" : L"fixtures/" + relative);
}

ScratchFolder::ScratchFolder()
{
    GUID id;
    CreateGuid(id);
    std::wstring parent = BuildPath(L"test-scratch");
    CreateDirectoryW(parent.c_str(), nullptr);
    m_path = parent + L"\\" + GuidToString(id);
    CreateDirectoryW(m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder()
{
    // SHFileOperation wants a double-terminated list.
    std::wstring from = m_path;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationW(&op);
}
