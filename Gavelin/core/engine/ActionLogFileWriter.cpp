#include "ActionLogFileWriter.h"

#include "ActionLogFiles.h"
#include "ActionLogMutex.h"
#include "Utf8Buffer.h"

#include "base/ProgramPaths.h"

#include <shlobj.h>

namespace {

HRESULT EnsureFolder(const std::wstring& folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return S_OK;
    const int error = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (error == ERROR_SUCCESS || error == ERROR_ALREADY_EXISTS) {
        const DWORD now = GetFileAttributesW(folder.c_str());
        if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return S_OK;
        return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
    }
    return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

CActionLogFileWriter::CActionLogFileWriter(const wchar_t* folder, DWORD sizeLimitMB)
    : m_folder(folder ? folder : L""), m_sizeLimitMB(sizeLimitMB)
{
}

HRESULT CActionLogFileWriter::Write(const CActionItem& item)
{
    // The line is made before the mutex is taken: every writer of the machine waits while it is held.
    CUtf8Buffer line;
    HRESULT hr = line.SetString(FormatActionLogLine(item, GetActionLogWriterIdentity()).c_str());
    if (FAILED(hr)) return hr;

    CActionLogMutex mutex;
    const DWORD error = mutex.Acquire();
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);

    const std::wstring folder = ResolveActionLogFolder(m_folder);
    hr = EnsureFolder(folder);
    if (FAILED(hr)) return hr;

    // The log is opened once per line; its size is read from that handle.
    const std::wstring log = CombinePath(folder, kActionLogFileName);
    ScopedHandle file;
    hr = OpenForAppend(log.c_str(), file);
    if (FAILED(hr)) return hr;
    // The limit in 64 bits: 4096 MB and more must not wrap to a limit near 0.
    const ULONGLONG limit = static_cast<ULONGLONG>(m_sizeLimitMB) * 1048576ull;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file.Get(), &size) && static_cast<ULONGLONG>(size.QuadPart) > limit) {
        file.Close();
        // Unchecked on purpose: when the move fails the line still goes into the old log.
        const std::wstring backup = CombinePath(folder, kActionLogBackupFileName);
        if (FileExists(backup)) DeleteFileW(backup.c_str());
        MoveFileW(log.c_str(), backup.c_str());
        hr = OpenForAppend(log.c_str(), file);
        if (FAILED(hr)) return hr;
    }
    return AppendToOpenFile(file.Get(), line.Data(), line.Length());
}

HRESULT CActionLogFileWriter::Clear()
{
    CActionLogMutex mutex;
    const DWORD error = mutex.Acquire();
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    const std::wstring folder = ResolveActionLogFolder(m_folder);
    for (const wchar_t* name : {kActionLogFileName, kActionLogBackupFileName}) {
        const std::wstring path = CombinePath(folder, name);
        if (FileExists(path)) DeleteFileW(path.c_str());
    }
    return S_OK;
}
