/*
 * Binds a derived class to "\root\cimv2", leaving it to name only its class.
 */
#include "WmiWin32Base.h"

CWmiWin32Base::CWmiWin32Base(std::wstring className) : CWmiBase(L"\\root\\cimv2", std::move(className)) {}
