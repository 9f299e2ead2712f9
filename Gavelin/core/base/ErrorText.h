#pragma once
#include <windows.h>

#include <string>

// The text of an error code. Network errors (0x80070834-0x80070BB6) come from "netmsg.dll", WinINet errors
// (0x80072EE0-0x80072F8E) from "wininet.dll", other codes from `module` when given, and everything else (or a source
// that cannot be loaded) from the system. On success the text and its terminator are copied when they fit into
// *bufferBytes; otherwise *bufferBytes receives the bytes needed and ERROR_MORE_DATA is returned.
DWORD FormatErrorMessage(DWORD code, LPWSTR buffer, DWORD* bufferBytes, LPCWSTR module);

// Texts of up to 512 characters. With a module that lacks the message, the system's text. FALSE leaves text as it was.
BOOL GetErrorText(DWORD code, std::wstring& text, LPCWSTR module = nullptr);
