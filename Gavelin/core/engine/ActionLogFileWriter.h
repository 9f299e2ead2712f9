#pragma once
#include "ActionLogLine.h"
#include "ActionLogTally.h"
#include "ActionLogWriter.h"

#include <memory>
#include <string>
#include <vector>

// Appends each finished item as one UTF-8 line to "ActionLog.log" in the log folder, and moves that file to
// "ActionLog.bak" once it has grown past the size limit. Built for one call; every write, rotation and clear holds the
// machine-wide log mutex, so lines of several threads and processes never mix. One writer may serve the lines of many
// threads (a run's): its folder is worked out once, when it is made.
//
// Lines are written by the process's log writer thread (CActionLogWriterThread): the caller's thread makes the line
// and hands it over. A line that finds the mutex held by another process past the deadline waits in the writer until
// the mutex comes free; a line that cannot be written fails.
class CActionLogFileWriter : public CActionLogWriter {
public:
    // folder may hold environment references; empty is the default folder. Both are expanded here.
    CActionLogFileWriter(const wchar_t* folder, DWORD sizeLimitMB);

    // Returns once the line is written or has failed, at most kActionLogLinesBoundMs: S_OK, the reason, or E_PENDING
    // for a line still waiting in the writer then (it goes out once the log mutex comes free).
    HRESULT Write(const CActionItem& item) override;
    // Hands the line over without waiting for it; the tally learns its outcome. S_OK once handed over; a failure
    // here is counted in the tally too.
    HRESULT Post(const CActionItem& item, const std::shared_ptr<CActionLogTally>& tally);
    // Deletes both files; a file that cannot be deleted is left (S_OK all the same).
    HRESULT Clear() override;

private:
    HRESULT MakeLine(const CActionItem& item, std::shared_ptr<ActionLogLine>& line) const;

    std::shared_ptr<const std::wstring> m_folder;  // expanded; shared with the lines
    DWORD m_sizeLimitMB;
};

// Appends the lines in their order, each after the size test and rotation of its own limit, as if written one by one;
// a run of lines to one folder shares one open of its log, and the lines between two rotations one write. Sets every
// line's Result and Done. The caller holds the log mutex.
void AppendActionLogLines(const std::vector<ActionLogLine*>& lines);
