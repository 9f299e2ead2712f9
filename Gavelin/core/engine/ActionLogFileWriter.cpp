#include "ActionLogFileWriter.h"

#include "ActionLogFiles.h"
#include "ActionLogMutex.h"
#include "Utf8Buffer.h"

#include "base/CriticalSection.h"
#include "base/ProgramPaths.h"

#include <shlobj.h>

#include <new>
#include <utility>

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

// Lines handed in and not yet taken by a writer.
CriticalSection g_pendingLock;
std::vector<std::shared_ptr<ActionLogLine>> g_pending;

HRESULT Enqueue(const std::shared_ptr<ActionLogLine>& line)
{
    try {
        ScopedLock lock(g_pendingLock);
        g_pending.push_back(line);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

bool HasPending()
{
    ScopedLock lock(g_pendingLock);
    return !g_pending.empty();
}

void Complete(ActionLogLine& line, HRESULT result)
{
    line.Result = result;
    line.Done = true;
}

// Writes every waiting line; the caller holds the process lock.
void WriteBatch()
{
    std::vector<std::shared_ptr<ActionLogLine>> batch;
    {
        ScopedLock lock(g_pendingLock);
        batch.swap(g_pending);
    }
    if (batch.empty()) return;
    try {
        CActionLogMutex mutex;
        const DWORD error = mutex.Acquire();
        std::vector<ActionLogLine*> lines;
        for (const auto& line : batch) {
            if (error != ERROR_SUCCESS) {
                Complete(*line, HRESULT_FROM_WIN32(error));
            } else {
                lines.push_back(line.get());
            }
        }
        AppendActionLogLines(lines);
    } catch (...) {
        // Nothing may leave with the process lock held; what was not written has failed.
        for (const auto& line : batch) {
            if (!line->Done) Complete(*line, E_OUTOFMEMORY);
        }
    }
}

// Writes waiting lines until none is left, unless another thread is writing: that one looks again after it lets go
// of the lock, so a line handed over before a failed try is never left behind.
void WritePending()
{
    do {
        if (!CActionLogMutex::ProcessLock().TryLock()) return;
        WriteBatch();
        CActionLogMutex::ProcessLock().Unlock();
    } while (HasPending());
}

// The log of one folder, opened once for a run of lines.
class OpenLog {
public:
    HRESULT Append(const ActionLogLine& line)
    {
        if (!m_file.IsValid() || m_folder != line.Folder) {
            m_file.Reset();
            m_folder = line.Folder;
            const HRESULT hr = EnsureFolder(m_folder);
            if (FAILED(hr)) return hr;
            m_path = CombinePath(m_folder, kActionLogFileName);
            const HRESULT opened = OpenForAppend(m_path.c_str(), m_file);
            if (FAILED(opened)) return opened;
        }
        LARGE_INTEGER size = {};
        if (GetFileSizeEx(m_file.Get(), &size) && static_cast<ULONGLONG>(size.QuadPart) > line.SizeLimit) {
            m_file.Reset();
            // Unchecked on purpose: when the move fails the line still goes into the old log.
            const std::wstring backup = CombinePath(m_folder, kActionLogBackupFileName);
            if (FileExists(backup)) DeleteFileW(backup.c_str());
            MoveFileW(m_path.c_str(), backup.c_str());
            const HRESULT reopened = OpenForAppend(m_path.c_str(), m_file);
            if (FAILED(reopened)) return reopened;
        }
        return AppendToOpenFile(m_file.Get(), line.Bytes.Data(), line.Bytes.Length());
    }

private:
    std::wstring m_folder;
    std::wstring m_path;
    ScopedHandle m_file;
};

} // namespace

void AppendActionLogLines(const std::vector<ActionLogLine*>& lines)
{
    OpenLog log;
    for (ActionLogLine* line : lines) Complete(*line, log.Append(*line));
}

CActionLogFileWriter::CActionLogFileWriter(const wchar_t* folder, DWORD sizeLimitMB)
    : m_folder(folder ? folder : L""), m_sizeLimitMB(sizeLimitMB)
{
}

HRESULT CActionLogFileWriter::MakeLine(const CActionItem& item, std::shared_ptr<ActionLogLine>& line) const
{
    try {
        // The line is made before any lock is taken: every writer of the machine waits while the mutex is held.
        auto made = std::make_shared<ActionLogLine>();
        made->Folder = ResolveActionLogFolder(m_folder);
        // The limit in 64 bits: 4096 MB and more must not wrap to a limit near 0.
        made->SizeLimit = static_cast<ULONGLONG>(m_sizeLimitMB) * 1048576ull;
        const HRESULT hr = made->Bytes.SetString(FormatActionLogLine(item, GetActionLogWriterIdentity()).c_str());
        if (FAILED(hr)) return hr;
        line = std::move(made);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CActionLogFileWriter::HandOver(const CActionItem& item, std::shared_ptr<ActionLogLine>& line) const
{
    HRESULT hr = MakeLine(item, line);
    if (FAILED(hr)) return hr;
    hr = Enqueue(line);
    if (FAILED(hr)) return hr;
    WritePending();
    return S_OK;
}

HRESULT CActionLogFileWriter::Write(const CActionItem& item)
{
    std::shared_ptr<ActionLogLine> line;
    HRESULT hr = HandOver(item, line);
    if (FAILED(hr)) return hr;
    {
        // Under the lock the line is either written or still waiting: taking and writing happen under it.
        ScopedLock writer(CActionLogMutex::ProcessLock());
        if (!line->Done) WriteBatch();
    }
    // Lines handed over while this thread held the lock were left to it.
    WritePending();
    return line->Result;
}

HRESULT CActionLogFileWriter::Post(const CActionItem& item)
{
    std::shared_ptr<ActionLogLine> line;
    return HandOver(item, line);
}

HRESULT CActionLogFileWriter::Clear()
{
    const std::wstring folder = ResolveActionLogFolder(m_folder);
    CActionLogMutex mutex;
    const DWORD error = mutex.Acquire();
    if (error == ERROR_SUCCESS) {
        for (const wchar_t* name : {kActionLogFileName, kActionLogBackupFileName}) {
            const std::wstring path = CombinePath(folder, name);
            if (FileExists(path)) DeleteFileW(path.c_str());
        }
    }
    mutex.Release();
    WritePending();  // lines handed over while this thread held the lock were left to it
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}
