#pragma once
#include "ActionLogWriter.h"

#include <string>

// Appends each finished item as one UTF-8 line to "ActionLog.log" in the log folder, and moves that file to
// "ActionLog.bak" once it has grown past the size limit. Built for one call; every write, rotation and clear holds the
// machine-wide log mutex, so lines of several threads and processes never mix.
class CActionLogFileWriter : public CActionLogWriter {
public:
    // folder may hold environment references; empty is the default folder.
    CActionLogFileWriter(const wchar_t* folder, DWORD sizeLimitMB);

    HRESULT Write(const CActionItem& item) override;
    // Deletes both files; a file that cannot be deleted is left (S_OK all the same).
    HRESULT Clear() override;

private:
    std::wstring m_folder;
    DWORD m_sizeLimitMB;
};
