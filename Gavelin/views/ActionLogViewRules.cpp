/*
 * Plain functions that turn a CActionLogRecord into what the view shows, and keep no state. They
 * give the column table, a field's cell text, the row's image, the tab-separated copy text, a
 * truncating buffer copy and the item count text. CActionLogView calls them from display requests,
 * from copying and from the status bar.
 */
#include "ActionLogViewRules.h"

#include "ActionDlg.h"
#include "res/Resource.h"

#include "base/Guid.h"
#include "base/ResourceString.h"
#include "base/Text.h"

#include <cwchar>

// Array order is display order, and so also the index into the view's m_columns.
const ActionLogColumn kActionLogColumns[10] = {
    {ActionLogFieldType, 125},      {ActionLogFieldDisplayName, 100}, {ActionLogFieldHostName, 100},
    {ActionLogFieldStartTime, 140}, {ActionLogFieldEndTime, 140},     {ActionLogFieldState, 45},
    {ActionLogFieldResult, 90},     {ActionLogFieldMessage, 90},      {ActionLogFieldUserName, 90},
    {ActionLogFieldProgramName, 90},
};

std::wstring ActionLogCellText(const CActionLogRecord& record, DWORD id)
{
    switch (id) {
    case ActionLogFieldType: return GetActionTypeText(record.Type);
    case ActionLogFieldDisplayName: return record.DisplayName;
    case ActionLogFieldHostName: return record.HostName;
    case ActionLogFieldHostId: return GuidToString(record.HostId);
    case ActionLogFieldStartTime: return FormatActionTime(record.StartTime, IDS_MESSAGE_TIME_FORMAT);
    case ActionLogFieldEndTime: return FormatActionTime(record.EndTime, IDS_MESSAGE_TIME_FORMAT);
    case ActionLogFieldState: return GetActionStateText(record.State);
    case ActionLogFieldPluginId: return GuidToString(record.PluginId);
    // Eight uppercase hex digits with leading zeros: a result of 5 gives "0x00000005".
    case ActionLogFieldResult: return Format(L"0x%08X", record.Result);
    case ActionLogFieldMessage: return record.Message;
    case ActionLogFieldUserName: return record.UserName;
    case ActionLogFieldProgramName: return record.ProgramName;
    // Unsigned decimal: process id 4321 gives "4321".
    case ActionLogFieldProcessId: return Format(L"%u", record.ProcessId);
    case ActionLogFieldThreadId: return Format(L"%u", record.ThreadId);
    default: return std::wstring();
    }
}

int ActionLogRowImage(const CActionLogRecord& record)
{
    // Any state outside 1 to 5 maps to image 0: state 3 gives 3, state 7 gives 0.
    return record.State >= 1 && record.State <= 5 ? static_cast<int>(record.State) : 0;
}

std::wstring ActionLogRowsText(const std::vector<CActionLogRecord>& records, const std::vector<int>& rows,
                               const std::vector<DWORD>& columnIds)
{
    std::wstring text;
    for (int row : rows) {
        // Invalid row indexes are skipped, and they add no empty line.
        if (row < 0 || static_cast<size_t>(row) >= records.size()) continue;
        for (size_t column = 0; column < columnIds.size(); ++column) {
            // A tab goes before every column but the first, so two columns give "a\tb\n".
            if (column > 0) text += L'\t';
            text += ActionLogCellText(records[row], columnIds[column]);
        }
        text += L'\n';
    }
    return text;
}

void CopyTextToBuffer(const std::wstring& text, wchar_t* buffer, int size)
{
    if (!buffer || size <= 0) return;
    // Copies at most size-1 characters: "hello" into size 4 gives "hel" plus the null, and size 1
    // gives only the null.
    const size_t length = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    wmemcpy(buffer, text.data(), length);
    buffer[length] = L'\0';
}

std::wstring FormatItemCountText(int count)
{
    const std::wstring format = LoadResourceString(IDS_LOG_ITEM_COUNT);
    wchar_t buffer[128] = {};
    // The format is the program's own string, with one %d.
    if (swprintf(buffer, std::size(buffer), format.c_str(), count) < 0) return std::wstring();
    return buffer;
}
