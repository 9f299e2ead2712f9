/*
 * Builds the action log's lines and appends their bytes to its files. FormatActionLogLine joins an
 * item's fields with the writer identity from GetActionLogWriterIdentity into one comma-separated
 * line, putting text fields through AppendQuoted and numbers through AppendDecimal. OpenForAppend
 * and AppendToOpenFile then put the bytes at the file's end, and AppendToFile does both for one
 * path. The test hook ActionLogWriteFaultInjector shares two process-wide atomics with
 * AppendToOpenFile, which takes one injected failure, if any is set, before each WriteFile.
 */
#include "ActionLogFiles.h"

#include "config/AppConfig.h"

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/ProgramPaths.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#define SECURITY_WIN32
#include <security.h>

#include <atomic>

namespace {

// Plain atomics: the log writer thread may still append while the process runs its exit code.
std::atomic<DWORD> g_faultError{ERROR_SUCCESS};
std::atomic<unsigned> g_faultCount{0};

} // namespace

void ActionLogWriteFaultInjector::FailWrites(DWORD error, unsigned count)
{
    // The count is zeroed before the error changes, so a write that checks in between takes no
    // failure rather than the new error under the old count.
    g_faultCount = 0;
    g_faultError = error;
    g_faultCount = count;
}

DWORD ActionLogWriteFaultInjector::TakeWriteFailure()
{
    unsigned count = g_faultCount.load();
    // compare_exchange_weak reloads count when it loses a race, so the loop retries until it takes
    // one failure or finds none left; with a count of 2, two writes fail and the third gets
    // ERROR_SUCCESS.
    while (count > 0) {
        if (g_faultCount.compare_exchange_weak(count, count - 1)) return g_faultError.load();
    }
    return ERROR_SUCCESS;
}

std::wstring ResolveActionLogFolder(const std::wstring& folder)
{
    return ExpandEnvironmentText(folder.empty() ? kDefaultLogOutputFolder : folder.c_str());
}

namespace {

void AppendQuoted(std::wstring& line, const wchar_t* text)
{
    line += L'"';
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        // Dropping CR and LF keeps a field from splitting the line; doubling quotes turns say "hi"
        // into "say ""hi""", and a null text into "".
        if (*p == L'\r' || *p == L'\n') continue;
        if (*p == L'"') line += L'"';
        line += *p;
    }
    line += L'"';
}

void AppendDecimal(std::wstring& line, unsigned long long value)
{
    // Digits are placed right to left from the end, so 305 fills '5', '0', '3'; 24 slots hold the
    // 20 digits of the largest 64-bit value, and the do-while makes zero come out as "0".
    wchar_t digits[24];
    wchar_t* end = digits + ARRAYSIZE(digits);
    wchar_t* p = end;
    do {
        *--p = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    line.append(p, end);
}

} // namespace

std::wstring QuoteCsvField(const wchar_t* text)
{
    std::wstring quoted;
    AppendQuoted(quoted, text);
    return quoted;
}

std::wstring GetCurrentUserSamName()
{
    wchar_t name[512] = {};
    ULONG size = ARRAYSIZE(name);
    // On failure the name is left empty rather than partial; wcsnlen keeps the length within the
    // buffer.
    if (!GetUserNameExW(NameSamCompatible, name, &size)) return std::wstring();
    return std::wstring(name, wcsnlen(name, ARRAYSIZE(name)));
}

ActionLogWriterIdentity GetActionLogWriterIdentity()
{
    // Reading the account costs registry round trips (the computer name) on every call.
    static const std::wstring userName = GetCurrentUserSamName();
    static const std::wstring programName = GetProgramFileName();
    ActionLogWriterIdentity writer;
    writer.UserName = userName;
    writer.ProgramName = programName;
    writer.ProcessId = GetCurrentProcessId();
    writer.ThreadId = GetCurrentThreadId();
    return writer;
}

std::wstring FormatActionLogLine(const CActionItem& item, const ActionLogWriterIdentity& writer)
{
    // Field by field rather than through one printf format: formatting was most of a line's cost, and every finished
    // item makes one.
    std::wstring line;
    // 256 covers the fixed fields, so most lines allocate once.
    line.reserve(256 + item.Host.DisplayName.size() + item.Host.HostName.size() + item.Message.size());
    // The 14 fields in order: type, display name, host name, host id, start, end, state, plugin
    // id, result, message, user, program, process id, thread id; a failing result such as
    // 0x80070005 is written as 2147942405.
    AppendDecimal(line, static_cast<unsigned long>(item.Type));
    line += L',';
    AppendQuoted(line, item.Host.DisplayName.c_str());
    line += L',';
    AppendQuoted(line, item.Host.HostName.c_str());
    line += L',';
    line += GuidToString(item.Host.HostId);
    line += L',';
    // The times as unsigned decimals, as the line has always carried them.
    AppendDecimal(line, static_cast<unsigned long long>(item.StartTime));
    line += L',';
    AppendDecimal(line, static_cast<unsigned long long>(item.EndTime));
    line += L',';
    AppendDecimal(line, static_cast<unsigned long>(item.State));
    line += L',';
    line += GuidToString(item.PluginId);
    line += L',';
    AppendDecimal(line, static_cast<unsigned long>(item.Result));
    line += L',';
    AppendQuoted(line, item.Message.c_str());
    line += L',';
    AppendQuoted(line, writer.UserName.c_str());
    line += L',';
    AppendQuoted(line, writer.ProgramName.c_str());
    line += L',';
    AppendDecimal(line, writer.ProcessId);
    line += L',';
    AppendDecimal(line, writer.ThreadId);
    line += L'\n';
    return line;
}

HRESULT OpenForAppend(LPCWSTR path, ScopedHandle& file)
{
    // OPEN_ALWAYS creates the file when absent; FILE_SHARE_READ lets readers in but refuses a
    // second open for writing.
    file.Reset(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid() ? S_OK : HResultFromLastError();
}

HRESULT AppendToOpenFile(HANDLE file, const BYTE* data, DWORD length)
{
    LARGE_INTEGER end = {};
    // The old end is kept so that a failed write can cut the file back to it.
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &end, FILE_END)) return HResultFromLastError();
    DWORD written = 0;
    HRESULT hr = S_OK;
    if (const DWORD injected = ActionLogWriteFaultInjector::TakeWriteFailure(); injected != ERROR_SUCCESS) {
        hr = HRESULT_FROM_WIN32(injected);
    } else if (!WriteFile(file, data, length, &written, nullptr)) {
        hr = HResultFromLastError();
    } else if (written != length) {
        // A short write that the system reported as done leaves no error of its own to pass on.
        hr = HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    } else {
        return S_OK;
    }
    // Cutting back is best effort: if the seek fails the file stays as it is, and the write's own
    // error is still the one returned.
    if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    return hr;
}

HRESULT AppendToFile(LPCWSTR path, const BYTE* data, DWORD length)
{
    ScopedHandle file;
    const HRESULT hr = OpenForAppend(path, file);
    if (FAILED(hr)) return hr;
    return AppendToOpenFile(file.Get(), data, length);
}
