#pragma once
#include "WmiWin32Base.h"

struct BaseBoardInfo {
    std::wstring Name;
    std::wstring Manufacturer;
    std::wstring Product;
    std::wstring Model;
    std::wstring SerialNumber;
};

// Win32_BaseBoard.
class CWmiWin32BaseBoard : public CWmiWin32Base {
public:
    CWmiWin32BaseBoard();

    // The first base board: S_OK when every property was read; S_FALSE when there is none, or when a property is
    // missing on this system (WBEM_E_NOT_FOUND); any other failure as it came.
    HRESULT GetBaseBoardInfo(BaseBoardInfo& info);
};
