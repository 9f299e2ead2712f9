#pragma once
#include "ActionLogTally.h"
#include "Utf8Buffer.h"

#include <windows.h>

#include <memory>
#include <string>

// One line on its way into the log.
struct ActionLogLine {
    std::shared_ptr<const std::wstring> Folder;  // expanded; shared by the lines of one writer
    ULONGLONG SizeLimit = 0;  // bytes; the log moves aside when it is larger
    CUtf8Buffer Bytes;
    HRESULT Result = E_PENDING;
    bool Done = false;
    std::shared_ptr<CActionLogTally> Tally;  // told the outcome; null when nobody waits for it
    ULONGLONG Sequence = 0;  // the order in which the writer took the lines: 1 for its first
};
