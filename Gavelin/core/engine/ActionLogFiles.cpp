#include "ActionLogFiles.h"

#include "config/AppConfig.h"

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/ProgramPaths.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#define SECURITY_WIN32
#include <security.h>

std::wstring ResolveActionLogFolder(const std::wstring& folder)
{
    return ExpandEnvironmentText(folder.empty() ? kDefaultLogOutputFolder : folder.c_str());
}

std::wstring QuoteCsvField(const wchar_t* text)
{
    std::wstring quoted = L"\"";
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        if (*p == L'\r' || *p == L'\n') continue;
        if (*p == L'"') quoted += L'"';
        quoted += *p;
    }
    quoted += L'"';
    return quoted;
}

std::wstring GetCurrentUserSamName()
{
    wchar_t name[512] = {};
    ULONG size = ARRAYSIZE(name);
    if (!GetUserNameExW(NameSamCompatible, name, &size)) return std::wstring();
    return std::wstring(name, wcsnlen(name, ARRAYSIZE(name)));
}

ActionLogWriterIdentity GetActionLogWriterIdentity()
{
    ActionLogWriterIdentity writer;
    writer.UserName = GetCurrentUserSamName();
    writer.ProgramName = GetProgramFileName();
    writer.ProcessId = GetCurrentProcessId();
    writer.ThreadId = GetCurrentThreadId();
    return writer;
}

std::wstring FormatActionLogLine(const CActionItem& item, const ActionLogWriterIdentity& writer)
{
    return Format(L"%lu,%ls,%ls,%ls,%llu,%llu,%lu,%ls,%lu,%ls,%ls,%ls,%lu,%lu\n",
                  static_cast<unsigned long>(item.Type),
                  QuoteCsvField(item.Host.DisplayName.c_str()).c_str(),
                  QuoteCsvField(item.Host.HostName.c_str()).c_str(),
                  GuidToString(item.Host.HostId).c_str(),
                  static_cast<unsigned long long>(item.StartTime),
                  static_cast<unsigned long long>(item.EndTime),
                  static_cast<unsigned long>(item.State),
                  GuidToString(item.PluginId).c_str(),
                  static_cast<unsigned long>(item.Result),
                  QuoteCsvField(item.Message.c_str()).c_str(),
                  QuoteCsvField(writer.UserName.c_str()).c_str(),
                  QuoteCsvField(writer.ProgramName.c_str()).c_str(),
                  static_cast<unsigned long>(writer.ProcessId),
                  static_cast<unsigned long>(writer.ThreadId));
}

HRESULT OpenForAppend(LPCWSTR path, ScopedHandle& file)
{
    file.Reset(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid() ? S_OK : HResultFromLastError();
}

HRESULT AppendToOpenFile(HANDLE file, const BYTE* data, DWORD length)
{
    LARGE_INTEGER end = {};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &end, FILE_END)) return HResultFromLastError();
    DWORD written = 0;
    if (WriteFile(file, data, length, &written, nullptr) && written == length) return S_OK;
    const HRESULT hr = written == length ? HResultFromLastError() : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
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
