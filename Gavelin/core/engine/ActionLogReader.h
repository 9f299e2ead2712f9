#pragma once
#include "ActionLogRecord.h"

#include <vector>

// Chooses the records a reader keeps.
class CActionLogReaderFilter {
public:
    virtual BOOL Accept(const CActionLogRecord& record) = 0;

protected:
    ~CActionLogReaderFilter() = default;
};

// Keeps every record.
class CActionLogReaderNullFilter : public CActionLogReaderFilter {
public:
    BOOL Accept(const CActionLogRecord&) override { return TRUE; }
};

// Reads the newest records of an action log, newest first.
class CActionLogReader {
public:
    virtual ~CActionLogReader() = default;
    virtual HRESULT Read(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter,
                         DWORD maxRecords) = 0;
};
