#pragma once
#include <windows.h>

// Puts one block of data on the clipboard under the format; the clipboard is not emptied first.
HRESULT CopyToClipboard(HWND owner, UINT format, const void* data, SIZE_T size);
