#pragma once
#include <windows.h>

#include <string>

// Puts one block of data on the clipboard under the format; the clipboard is not emptied first.
HRESULT CopyToClipboard(HWND owner, UINT format, const void* data, SIZE_T size);

// The copy commands' text on the clipboard, in one opening of it: every format another program left there is dropped
// (a formatted copy, "HTML Format" or rich text, would otherwise be what a word processor pastes), then the text goes
// as CF_TEXT in the thread's ANSI code page and as CF_UNICODETEXT, each block with its terminating null. Between two
// openings a clipboard tool could take the clipboard and leave it emptied or with one format. A failure leaves what
// the clipboard held (it could not be opened) or nothing at all, never one of the two texts alone.
HRESULT CopyTextToClipboard(HWND owner, const std::wstring& text);
