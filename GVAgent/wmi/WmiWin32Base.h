#pragma once
#include "WmiBase.h"

// A class of the "\root\cimv2" namespace.
class CWmiWin32Base : public CWmiBase {
protected:
    explicit CWmiWin32Base(std::wstring className);
};
