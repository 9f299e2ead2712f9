#pragma once
#include <windows.h>

#include <string>

// Puts one block of data on the clipboard under the format; the clipboard is not emptied first.
HRESULT CopyToClipboard(HWND owner, UINT format, const void* data, SIZE_T size);

// Empties the clipboard and makes the window its owner.
HRESULT EmptyClipboardFor(HWND owner);

// The copy commands' text on the clipboard: every format another program left there is dropped first (a formatted
// copy, "HTML Format" or rich text, would otherwise be what a word processor pastes), then the text goes as CF_TEXT in
// the thread's ANSI code page and, when that succeeded, as CF_UNICODETEXT, each block with its terminating null.
HRESULT CopyTextToClipboard(HWND owner, const std::wstring& text);
