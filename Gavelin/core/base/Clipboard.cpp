#include "Clipboard.h"

#include "LastError.h"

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
