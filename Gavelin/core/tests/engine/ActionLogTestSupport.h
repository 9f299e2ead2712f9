/*
 * Builds log items with fixed values and formats them into exact line bytes under a fixed writer
 * identity. It also writes and reads files byte for byte, so tests can compare file contents
 * directly.
 */
#pragma once
// Action log files for the writer and reader tests: items, raw lines and whole files.

#include "engine/ActionLogFiles.h"
#include "engine/Utf8Buffer.h"

#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <windows.h>

#include <string>
#include <vector>

// Every field is fixed, so a formatted line has known bytes; only the display name and the state
// vary, and the default state is written as 2.
inline CActionItem LogItem(const std::wstring& displayName, DWORD state = 2)
{
    CActionItem item;
    item.Type = 3;
    item.Host.DisplayName = displayName;
    item.Host.HostName = L"pc-01";
    GuidFromString(L"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}", &item.Host.HostId);
    item.StartTime = 1700000000;
    item.EndTime = 1700000005;
    item.State = state;
    GuidFromString(L"{F42E9D52-2ABB-4940-9958-68B955423380}", &item.PluginId);
    // Stored as an HRESULT but written as the unsigned decimal 2684626707.
    item.Result = static_cast<HRESULT>(0xA0042713);
    item.Message = L"message";
    return item;
}

// A fixed identity keeps the last four fields of a line independent of the user, program, process
// and thread running the test.
inline ActionLogWriterIdentity FixedWriter()
{
    ActionLogWriterIdentity writer;
    writer.UserName = L"DOMAIN\\user";
    writer.ProgramName = L"Gavelin.exe";
    writer.ProcessId = 1234;
    writer.ThreadId = 5678;
    return writer;
}

// Formats the line as wide text, then converts it to UTF-8 through CUtf8Buffer; the golden bytes
// show the result ends with LF.
inline std::string LogLineBytes(const CActionItem& item, const ActionLogWriterIdentity& writer = FixedWriter())
{
    CUtf8Buffer buffer;
    buffer.SetString(FormatActionLogLine(item, writer).c_str());
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
}

inline bool WriteRawFile(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS replaces any existing file, so afterwards the file holds exactly these bytes.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.IsValid()) return false;
    DWORD written = 0;
    // True only when every byte was written in this one call.
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

inline std::string ReadRawFile(const std::wstring& path)
{
    std::string bytes;
    // Shared read and write access lets this open a file that another handle still holds.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    if (!file.IsValid()) return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

inline bool FileExists(const std::wstring& path)
{
    // Also true when a folder has that name.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
