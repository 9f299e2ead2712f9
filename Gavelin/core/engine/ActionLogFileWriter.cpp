#include "ActionLogFileWriter.h"

#include "ActionLogFiles.h"
#include "ActionLogMutex.h"
#include "ActionLogWriterThread.h"

#include "base/ProgramPaths.h"

#include <shlobj.h>

#include <new>
#include <string>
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

void Complete(ActionLogLine& line, HRESULT result)
{
    line.Result = result;
    line.Done = true;
}

// The log of one folder, opened once for a run of lines. Lines are gathered and written together until the folder
// changes or the size test of a line moves the log aside; the size test counts the gathered bytes, so the file ends
// up as if each line had been appended on its own.
class OpenLog {
public:
    void Add(ActionLogLine& line)
    {
        if (!m_file.IsValid() || m_folder != *line.Folder) {
            WriteGathered();
            m_file.Reset();
            m_folder = *line.Folder;
            const HRESULT hr = Open();
            if (FAILED(hr)) {
                Complete(line, hr);
                return;
            }
        }
        if (m_size > line.SizeLimit) {
            WriteGathered();
            const HRESULT hr = Rotate();
            if (FAILED(hr)) {
                Complete(line, hr);
                return;
            }
        }
        m_bytes.append(reinterpret_cast<const char*>(line.Bytes.Data()), line.Bytes.Length());
        m_gathered.push_back(&line);
        m_size += line.Bytes.Length();
    }

    // Appends the gathered lines in one write; they share its outcome.
    void WriteGathered()
    {
        if (m_gathered.empty()) return;
        const HRESULT hr = AppendToOpenFile(m_file.Get(), reinterpret_cast<const BYTE*>(m_bytes.data()),
                                            static_cast<DWORD>(m_bytes.size()));
        for (ActionLogLine* line : m_gathered) Complete(*line, hr);
        m_gathered.clear();
        m_bytes.clear();
        // A failed write cut the file back.
        if (FAILED(hr)) ReadSize();
    }

private:
    HRESULT Open()
    {
        const HRESULT hr = EnsureFolder(m_folder);
        if (FAILED(hr)) return hr;
        m_path = CombinePath(m_folder, kActionLogFileName);
        return OpenAndReadSize();
    }

    HRESULT Rotate()
    {
        m_file.Reset();
        // Unchecked on purpose: when the move fails the line still goes into the old log.
        const std::wstring backup = CombinePath(m_folder, kActionLogBackupFileName);
        if (FileExists(backup)) DeleteFileW(backup.c_str());
        MoveFileW(m_path.c_str(), backup.c_str());
        return OpenAndReadSize();
    }

    HRESULT OpenAndReadSize()
    {
        const HRESULT hr = OpenForAppend(m_path.c_str(), m_file);
        if (FAILED(hr)) return hr;
        ReadSize();
        return S_OK;
    }

    void ReadSize()
    {
        LARGE_INTEGER size = {};
        // A size that cannot be read is taken as 0: the log is then not moved aside.
        m_size = GetFileSizeEx(m_file.Get(), &size) ? static_cast<ULONGLONG>(size.QuadPart) : 0;
    }

    std::wstring m_folder;
    std::wstring m_path;
    ScopedHandle m_file;
    ULONGLONG m_size = 0;  // the file's size with the gathered bytes
    std::string m_bytes;
    std::vector<ActionLogLine*> m_gathered;
};

HRESULT ResultOf(const ActionLogCounts& counts)
{
    if (counts.Lost > 0) return counts.FirstError;
    return counts.Waiting > 0 ? E_PENDING : S_OK;
}

} // namespace

void AppendActionLogLines(const std::vector<ActionLogLine*>& lines)
{
    OpenLog log;
    for (ActionLogLine* line : lines) log.Add(*line);
    log.WriteGathered();
}

CActionLogFileWriter::CActionLogFileWriter(const wchar_t* folder, DWORD sizeLimitMB)
    : m_folder(std::make_shared<const std::wstring>(ResolveActionLogFolder(folder ? folder : L""))),
      m_sizeLimitMB(sizeLimitMB)
{
}

HRESULT CActionLogFileWriter::MakeLine(const CActionItem& item, std::shared_ptr<ActionLogLine>& line) const
{
    try {
        // The line is made on the caller's thread: it carries that thread's id, and the writer only writes.
        auto made = std::make_shared<ActionLogLine>();
        made->Folder = m_folder;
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

HRESULT CActionLogFileWriter::Post(const CActionItem& item, const std::shared_ptr<CActionLogTally>& tally)
{
    if (tally) tally->AddLine();
    std::shared_ptr<ActionLogLine> line;
    HRESULT hr = MakeLine(item, line);
    if (SUCCEEDED(hr)) {
        line->Tally = tally;
        hr = CActionLogWriterThread::Instance().Post(line);
    }
    if (FAILED(hr)) {
        if (tally) tally->Finish(hr);
        CActionLogWriterThread::Instance().CountLost(hr);
    }
    return hr;
}

HRESULT CActionLogFileWriter::Write(const CActionItem& item)
{
    std::shared_ptr<CActionLogTally> tally;
    try {
        tally = std::make_shared<CActionLogTally>();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = Post(item, tally);
    if (FAILED(hr)) return hr;
    CActionLogWriterThread::Instance().Flush();
    return ResultOf(tally->WaitForLines(kActionLogLinesBoundMs));
}

HRESULT CActionLogFileWriter::Clear()
{
    CActionLogMutex mutex;
    const DWORD error = mutex.Acquire();
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    for (const wchar_t* name : {kActionLogFileName, kActionLogBackupFileName}) {
        const std::wstring path = CombinePath(*m_folder, name);
        if (FileExists(path)) DeleteFileW(path.c_str());
    }
    return S_OK;
}
