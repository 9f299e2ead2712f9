#pragma once
#include "ActionLogWriter.h"
#include "Utf8Buffer.h"

#include <memory>
#include <string>
#include <vector>

// One line on its way into the log.
struct ActionLogLine {
    std::wstring Folder;     // expanded
    ULONGLONG SizeLimit = 0; // bytes; the log moves aside when it is larger
    CUtf8Buffer Bytes;
    HRESULT Result = E_PENDING;
    bool Done = false;
};

// Appends each finished item as one UTF-8 line to "ActionLog.log" in the log folder, and moves that file to
// "ActionLog.bak" once it has grown past the size limit. Built for one call; every write, rotation and clear holds the
// machine-wide log mutex, so lines of several threads and processes never mix.
//
// The threads of one process hand their lines to whichever of them holds the mutex: it appends every line waiting,
// each with its own size test, and goes on until none is left. Under load that spares most of the mutex and file
// round trips and the hand-over of the lock from thread to thread. Write returns once its own line is written.
class CActionLogFileWriter : public CActionLogWriter {
public:
    // folder may hold environment references; empty is the default folder.
    CActionLogFileWriter(const wchar_t* folder, DWORD sizeLimitMB);

    HRESULT Write(const CActionItem& item) override;
    // Hands the line over without waiting for it: when another thread of this process is writing, that thread writes
    // this line too before it stops. Every line posted by a thread is written by the time that thread's later posts
    // and writes have returned, or by the time the thread that wrote for it has returned. S_OK once handed over.
    HRESULT Post(const CActionItem& item);
    // Deletes both files; a file that cannot be deleted is left (S_OK all the same).
    HRESULT Clear() override;

private:
    HRESULT MakeLine(const CActionItem& item, std::shared_ptr<ActionLogLine>& line) const;
    // Queues the item's line and writes what is waiting when no other thread of this process is writing.
    HRESULT HandOver(const CActionItem& item, std::shared_ptr<ActionLogLine>& line) const;

    std::wstring m_folder;
    DWORD m_sizeLimitMB;
};

// Appends the lines in their order, each after the size test and rotation of its own limit, as if written one by one;
// a run of lines to one folder shares one open of its log. Sets every line's Result and Done. The caller holds the
// log mutex.
void AppendActionLogLines(const std::vector<ActionLogLine*>& lines);
