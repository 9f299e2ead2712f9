#include "Clipboard.h"

#include "LastError.h"
#include "Text.h"

#include <cstring>

HRESULT CopyToClipboard(HWND owner, UINT format, const void* data, SIZE_T size)
{
    if (!OpenClipboard(owner)) return HResultFromLastError();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target) {
        HRESULT hr = HResultFromLastError();
        if (block) GlobalFree(block);
        CloseClipboard();
        return hr;
    }
    memcpy(target, data, size);
    GlobalUnlock(block);
    if (!SetClipboardData(format, block)) {
        HRESULT hr = HResultFromLastError();
        GlobalFree(block);
        CloseClipboard();
        return hr;
    }
    // The clipboard owns the block now.
    CloseClipboard();
    return S_OK;
}

HRESULT EmptyClipboardFor(HWND owner)
{
    if (!OpenClipboard(owner)) return HResultFromLastError();
    const HRESULT hr = EmptyClipboard() ? S_OK : HResultFromLastError();
    CloseClipboard();
    return hr;
}

HRESULT CopyTextToClipboard(HWND owner, const std::wstring& text)
{
    HRESULT hr = EmptyClipboardFor(owner);
    if (FAILED(hr)) return hr;
    const std::string ansi = ToCodePage(text, CP_THREAD_ACP);
    hr = CopyToClipboard(owner, CF_TEXT, ansi.c_str(), ansi.size() + 1);
    if (FAILED(hr)) return hr;
    return CopyToClipboard(owner, CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}
