/*
 * Reads the text properties of the first Win32_BaseBoard into a local record, which the caller's
 * copy receives only once all five were read.
 */
#include "WmiWin32BaseBoard.h"

CWmiWin32BaseBoard::CWmiWin32BaseBoard() : CWmiWin32Base(L"Win32_BaseBoard") {}

HRESULT CWmiWin32BaseBoard::GetBaseBoardInfo(BaseBoardInfo& info)
{
    ComPtr<IWbemClassObject> board;
    HRESULT hr = QueryFirst(L"select * from Win32_BaseBoard", board);
    // S_FALSE for no board passes through as it is, and so does any failure.
    if (hr != S_OK) return hr;
    struct TextField {
        const wchar_t* name;
        std::wstring BaseBoardInfo::*member;
    };
    static const TextField kFields[] = {
        {L"Name", &BaseBoardInfo::Name},   {L"Manufacturer", &BaseBoardInfo::Manufacturer},
        {L"Product", &BaseBoardInfo::Product}, {L"Model", &BaseBoardInfo::Model},
        {L"SerialNumber", &BaseBoardInfo::SerialNumber},
    };
    BaseBoardInfo read;
    for (const TextField& field : kFields) {
        hr = GetString(board.Get(), field.name, read.*field.member);
        // Checked before FAILED, because WBEM_E_NOT_FOUND is itself a failure code.
        if (hr == kWbemNotFound) return S_FALSE;
        if (FAILED(hr)) return hr;
    }
    info = std::move(read);
    return S_OK;
}
