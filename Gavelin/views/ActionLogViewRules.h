#pragma once
#include "engine/ActionLogRecord.h"

#include <windows.h>

#include <string>
#include <vector>

// What the action log view shows of a record, as plain functions: the columns, each cell's text, the row's image, the
// copied text and the status bar's item count.

// Field numbers of a log record, the ids of the view's columns.
enum ActionLogField : DWORD {
    ActionLogFieldType = 0,
    ActionLogFieldDisplayName = 1,
    ActionLogFieldHostName = 2,
    ActionLogFieldHostId = 3,
    ActionLogFieldStartTime = 4,
    ActionLogFieldEndTime = 5,
    ActionLogFieldState = 6,
    ActionLogFieldPluginId = 7,
    ActionLogFieldResult = 8,
    ActionLogFieldMessage = 9,
    ActionLogFieldUserName = 10,
    ActionLogFieldProgramName = 11,
    ActionLogFieldProcessId = 12,
    ActionLogFieldThreadId = 13,
};

// One shown column: the field and its width at 96 dpi.
struct ActionLogColumn {
    DWORD Id;
    int Width96;
};
// The shown columns in display order: ten of the fourteen fields (the host and plug-in ids and the process and thread
// ids are left out).
extern const ActionLogColumn kActionLogColumns[10];

// The text of one field of a record: type and state by their display texts, times in local time, the result as
// "0x%08X", ids as braced GUIDs or decimal numbers; empty for a field number that does not exist.
std::wstring ActionLogCellText(const CActionLogRecord& record, DWORD id);
// The row's image in the action state strip: the state when it is 1 to 5, else 0.
int ActionLogRowImage(const CActionLogRecord& record);
// The copied text of the rows: the cells of the columns in their order, tab-separated, each row ended by "\n". Rows
// outside the records are skipped.
std::wstring ActionLogRowsText(const std::vector<CActionLogRecord>& records, const std::vector<int>& rows,
                               const std::vector<DWORD>& columnIds);
// Copies the text into a buffer of `size` characters, cut to fit with its terminating null; nothing for no buffer.
void CopyTextToBuffer(const std::wstring& text, wchar_t* buffer, int size);
// The status bar's text while the log is shown: "<count> アイテム".
std::wstring FormatItemCountText(int count);
