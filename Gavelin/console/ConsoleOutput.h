#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "base/CriticalSection.h"

// The bytes that reach a file or pipe for one text: UTF-16LE with unicode set, otherwise the text in that code page
// (0 being the ANSI code page, what a process without a console reports).
std::string EncodeConsoleText(std::wstring_view text, bool unicode, UINT codePage);

// Writes the program's text to standard output (or standard error). Result lines come from several worker threads;
// one lock keeps each text whole.
class CConsoleOutput {
public:
    // standardHandle: STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit CConsoleOutput(DWORD standardHandle = STD_OUTPUT_HANDLE) : m_standardHandle(standardHandle) {}
    CConsoleOutput(const CConsoleOutput&) = delete;
    CConsoleOutput& operator=(const CConsoleOutput&) = delete;

    bool Silent = false;
    bool Unicode = false;

    // Where the text goes; null (the default) means the standard handle as it is at each write.
    void SetHandle(HANDLE handle) { m_handle = handle; }

    // Nothing when Silent is set or there is no usable handle. With Unicode, a console gets WriteConsoleW; any other
    // handle (a file, a pipe) gets the UTF-16 bytes, since WriteConsoleW fails on it and the text would be lost.
    // Without Unicode the text goes out in the console's output code page, which also suits redirected output.
    void Write(std::wstring_view text);

private:
    CriticalSection m_lock;
    HANDLE m_handle = nullptr;
    DWORD m_standardHandle;
};
