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

HRESULT GetFileSize64(LPCWSTR path, ULARGE_INTEGER& size)
{
    ScopedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return HResultFromLastError();
    LARGE_INTEGER value = {};
    if (!GetFileSizeEx(file.Get(), &value)) return HResultFromLastError();
    size.QuadPart = static_cast<ULONGLONG>(value.QuadPart);
    return S_OK;
}

HRESULT AppendToFile(LPCWSTR path, const BYTE* data, DWORD length)
{
    ScopedHandle file(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.IsValid()) return HResultFromLastError();
    LARGE_INTEGER end = {};
    if (!SetFilePointerEx(file.Get(), LARGE_INTEGER{}, &end, FILE_END)) return HResultFromLastError();
    DWORD written = 0;
    if (WriteFile(file.Get(), data, length, &written, nullptr) && written == length) return S_OK;
    const HRESULT hr = written == length ? HResultFromLastError() : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    if (SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN)) SetEndOfFile(file.Get());
    return hr;
}
