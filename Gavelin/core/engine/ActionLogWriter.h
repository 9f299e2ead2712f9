#pragma once
#include "ActionItem.h"

#include <windows.h>

// Where finished action items are written.
class CActionLogWriter {
public:
    virtual ~CActionLogWriter() = default;
    virtual HRESULT Write(const CActionItem& item) = 0;
    virtual HRESULT Clear() = 0;
};
