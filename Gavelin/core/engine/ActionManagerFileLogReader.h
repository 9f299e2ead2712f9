#pragma once
#include "ActionLogReader.h"

#include <string>

// Reads "ActionLog.log" from its end in blocks and goes on in "ActionLog.bak" while fewer than maxRecords were found.
// Takes no lock: a line being appended at that moment is read as far as it has been written (and, being incomplete,
// skipped).
class CActionManagerFileLogReader : public CActionLogReader {
public:
    // folder may hold environment references; empty is the default folder.
    explicit CActionManagerFileLogReader(const wchar_t* folder);

    // S_OK; S_FALSE when there is no "ActionLog.log" (nothing read, the backup not looked at either); or the failure
    // of a file operation, with the records read before it kept. Records are appended newest first.
    HRESULT Read(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter, DWORD maxRecords) override;

private:
    std::wstring m_folder;
};

// Block size of the backward read.
constexpr DWORD kActionLogReadBlockSize = 8192;
// A line longer than this is no record (the writer's texts are far shorter) and is skipped unread.
constexpr size_t kMaxActionLogLineBytes = 1024 * 1024;

// Reads one file from its end. S_OK also when the maximum was reached.
HRESULT ReadLogFileBackward(const std::wstring& path, std::vector<CActionLogRecord>& records,
                            CActionLogReaderFilter& filter, DWORD maxRecords);

// Parses the lines of a block (bytes in file order, the carry of the later block already appended) from the last to
// the first. The bytes before the block's first LF are its first line when atFileStart, else they become the carry.
// S_OK, or 1 when the maximum was reached. A line that is no record is skipped.
HRESULT ParseLogBlock(const std::string& block, std::string& carry, bool atFileStart,
                      CActionLogReaderFilter& filter, std::vector<CActionLogRecord>& records, DWORD maxRecords);

// One line, with or without its LF. Fails for bytes that are no UTF-8 and for lines that are no record of 14 fields.
HRESULT ParseActionLogLine(const char* bytes, size_t length, CActionLogRecord& record);

// Splits a line at the commas outside quotes. A field that starts with a double quote is quoted: two double quotes
// inside stand for one, and a single double quote ends it, where a comma or the line's end must follow. E_FAIL for
// a line that breaks these rules.
HRESULT SplitCsvLine(const std::wstring& line, std::vector<std::wstring>& fields);
