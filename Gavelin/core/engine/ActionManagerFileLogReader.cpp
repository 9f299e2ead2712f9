/*
 * Reads action-log records from the log file and then its backup, walking each file from its end
 * toward its start so the newest records come first. ReadLogFileBackward reads fixed-size blocks
 * backward and hands each to ParseLogBlock with the carry, which is the unfinished first line left
 * over from the later block. ParseLogBlock splits out complete lines and passes each to TakeLine,
 * which parses it through ParseActionLogLine and SplitCsvLine and then applies the filter. One
 * records vector is shared by all of them, and the maximum is checked against its size, including
 * any entries the caller already put there.
 */
#include "ActionManagerFileLogReader.h"

#include "ActionLogFiles.h"
#include "Utf8Buffer.h"

#include "base/LastError.h"
#include "base/ProgramPaths.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <cwchar>

namespace {

__int64 ParseTime(const std::wstring& text)
{
    // Written as unsigned; read the same way so that every written value comes back.
    return static_cast<__int64>(wcstoull(text.c_str(), nullptr, 10));
}

GUID ParseGuid(const std::wstring& text)
{
    GUID id = GUID_NULL;
    GuidFromString(text.c_str(), &id);
    return id;
}

// S_OK when the record was taken or skipped, 1 when the maximum was reached.
HRESULT TakeLine(const char* bytes, size_t length, CActionLogReaderFilter& filter,
                 std::vector<CActionLogRecord>& records, DWORD maxRecords)
{
    CActionLogRecord record;
    // A line that fails to parse is skipped before the maximum is checked, so reaching the maximum
    // is only reported when a further valid record turns up; records the filter rejects never
    // count toward it.
    if (FAILED(ParseActionLogLine(bytes, length, record))) return S_OK;
    // Checked before the filter, so with maxRecords 0 the first valid line already returns 1.
    if (records.size() >= maxRecords) return 1;
    if (filter.Accept(record)) records.push_back(std::move(record));
    return S_OK;
}

} // namespace

HRESULT SplitCsvLine(const std::wstring& line, std::vector<std::wstring>& fields)
{
    // Example: a,"b""c", gives three fields: a, b"c and an empty last one; an empty line gives one
    // empty field.
    fields.clear();
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        std::wstring field;
        if (i < n && line[i] == L'"') {
            ++i;
            for (;;) {
                if (i >= n) return E_FAIL;  // no closing quote
                if (line[i] != L'"') {
                    field += line[i++];
                    continue;
                }
                if (i + 1 < n && line[i + 1] == L'"') {
                    field += L'"';
                    i += 2;
                    continue;
                }
                ++i;  // the closing quote
                break;
            }
            if (i < n && line[i] != L',') return E_FAIL;
        } else {
            // An unquoted field runs to the next comma, and any quotes inside it are kept as they
            // are.
            const size_t comma = line.find(L',', i);
            const size_t end = comma == std::wstring::npos ? n : comma;
            field.assign(line, i, end - i);
            i = end;
        }
        fields.push_back(std::move(field));
        // The line ends when nothing follows a field; a comma at the very end runs the loop once
        // more and adds an empty field.
        if (i >= n) return S_OK;
        ++i;  // the comma
    }
}

HRESULT ParseActionLogLine(const char* bytes, size_t length, CActionLogRecord& record)
{
    while (length > 0 && (bytes[length - 1] == '\n' || bytes[length - 1] == '\r')) --length;
    // Trailing CR and LF are trimmed first, so a line of only line breaks fails; the upper bound
    // keeps the length within the int that Utf8ToString takes.
    if (length == 0 || length > 0x7FFFFFFF) return E_FAIL;
    std::wstring line;
    HRESULT hr = Utf8ToString(bytes, static_cast<int>(length), line);
    if (FAILED(hr)) return hr;
    std::vector<std::wstring> fields;
    hr = SplitCsvLine(line, fields);
    if (FAILED(hr)) return hr;
    if (fields.size() != kActionLogFieldCount) return E_FAIL;

    // Filled into a local and moved only at the end, so record is untouched on every failing path.
    CActionLogRecord parsed;
    parsed.Type = ParseULong(fields[0].c_str());
    parsed.DisplayName = fields[1];
    parsed.HostName = fields[2];
    parsed.HostId = ParseGuid(fields[3]);
    parsed.StartTime = ParseTime(fields[4]);
    parsed.EndTime = ParseTime(fields[5]);
    parsed.State = ParseULong(fields[6].c_str());
    parsed.PluginId = ParseGuid(fields[7]);
    parsed.Result = ParseULong(fields[8].c_str());
    parsed.Message = fields[9];
    parsed.UserName = fields[10];
    parsed.ProgramName = fields[11];
    parsed.ProcessId = ParseULong(fields[12].c_str());
    parsed.ThreadId = ParseULong(fields[13].c_str());
    record = std::move(parsed);
    return S_OK;
}

HRESULT ParseLogBlock(const std::string& block, std::string& carry, bool atFileStart,
                      CActionLogReaderFilter& filter, std::vector<CActionLogRecord>& records, DWORD maxRecords)
{
    // Each LF closes the line that follows it; an LF that is the block's last byte opens nothing.
    size_t end = block.size();
    // Trace for "x\nAB\nCD\n": the LF at index 7 opens nothing, the one at 4 gives "CD\n", the one
    // at 1 gives "AB\n", and "x\n" is left before the first LF; each line keeps its LF, which
    // ParseActionLogLine trims.
    for (size_t i = block.size(); i-- > 0;) {
        if (block[i] != '\n') continue;
        if (i + 1 < end) {
            const HRESULT hr = TakeLine(block.data() + i + 1, end - (i + 1), filter, records, maxRecords);
            if (hr != S_OK) return hr;
        }
        end = i + 1;
    }
    if (!atFileStart) {
        // The carry keeps its LF, so once appended to the earlier block it completes that block's
        // last line.
        carry.assign(block, 0, end);
        return S_OK;
    }
    carry.clear();
    // At the file's start nothing earlier can complete the first line, so it is parsed now.
    return end > 0 ? TakeLine(block.data(), end, filter, records, maxRecords) : S_OK;
}

HRESULT ReadLogFileBackward(const std::wstring& path, std::vector<CActionLogRecord>& records,
                            CActionLogReaderFilter& filter, DWORD maxRecords)
{
    // FILE_SHARE_WRITE lets the writer keep the file open; the size is taken once, so bytes
    // appended later are not read.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return HResultFromLastError();
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) return HResultFromLastError();

    ULONGLONG position = static_cast<ULONGLONG>(size.QuadPart);
    std::string carry;
    bool skippingLongLine = false;
    for (;;) {
        const ULONGLONG start = position > kActionLogReadBlockSize ? position - kActionLogReadBlockSize : 0;
        const DWORD length = static_cast<DWORD>(position - start);
        std::string block(length, '\0');
        if (length > 0) {
            LARGE_INTEGER offset = {};
            offset.QuadPart = static_cast<LONGLONG>(start);
            if (!SetFilePointerEx(file.Get(), offset, nullptr, FILE_BEGIN)) return HResultFromLastError();
            DWORD read = 0;
            if (!ReadFile(file.Get(), block.data(), length, &read, nullptr)) return HResultFromLastError();
            block.resize(read);
        }
        position = start;
        if (skippingLongLine) {
            // The bytes after this block's last LF still belong to the line being passed over.
            const size_t lastLf = block.rfind('\n');
            if (lastLf == std::string::npos) {
                if (start == 0) return S_OK;
                continue;
            }
            // Only the part up to and including the last LF is kept, and since that LF opens
            // nothing in ParseLogBlock, the long line itself is never parsed; nothing is appended
            // because the carry was cleared.
            block.resize(lastLf + 1);
            skippingLongLine = false;
        } else {
            block += carry;
        }
        const HRESULT hr = ParseLogBlock(block, carry, start == 0, filter, records, maxRecords);
        if (FAILED(hr)) return hr;
        if (hr == 1 || start == 0) return S_OK;
        if (carry.size() > kMaxActionLogLineBytes) {
            // No record is that long: pass the rest of the line over instead of gathering it (every pass would copy
            // the whole of it again).
            carry.clear();
            skippingLongLine = true;
        }
    }
}

CActionManagerFileLogReader::CActionManagerFileLogReader(const wchar_t* folder) : m_folder(folder ? folder : L"") {}

HRESULT CActionManagerFileLogReader::Read(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter,
                                          DWORD maxRecords)
{
    const std::wstring folder = ResolveActionLogFolder(m_folder);
    const std::wstring log = CombinePath(folder, kActionLogFileName);
    if (GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES) return S_FALSE;
    HRESULT hr = ReadLogFileBackward(log, records, filter, maxRecords);
    if (FAILED(hr)) return hr;
    const std::wstring backup = CombinePath(folder, kActionLogBackupFileName);
    // The backup is read only when the log left room under the maximum, and its records follow the
    // log's.
    if (records.size() < maxRecords && GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES) {
        hr = ReadLogFileBackward(backup, records, filter, maxRecords);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
