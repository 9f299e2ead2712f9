#pragma once
// The action log on disk: the folder, its two files, and the line format that the writer and the reader share.
#include "ActionItem.h"

#include "base/ScopedHandle.h"

#include <windows.h>

#include <string>

constexpr const wchar_t* kActionLogFileName = L"ActionLog.log";
constexpr const wchar_t* kActionLogBackupFileName = L"ActionLog.bak";
constexpr DWORD kActionLogFieldCount = 14;

// The folder with its environment references expanded; an empty folder is the default one (the default of the
// LogOutputFolder setting).
std::wstring ResolveActionLogFolder(const std::wstring& folder);

// A text field of a line: every double quote doubled, CR and LF removed, enclosed in double quotes.
std::wstring QuoteCsvField(const wchar_t* text);

// The identity of the writer that goes into every line: the account and the program are read once per process (the
// engine's threads never impersonate, so the process's account is theirs), the ids are the calling thread's.
struct ActionLogWriterIdentity {
    std::wstring UserName;     // DOMAIN\user
    std::wstring ProgramName;  // the program's file name
    DWORD ProcessId = 0;
    DWORD ThreadId = 0;
};
ActionLogWriterIdentity GetActionLogWriterIdentity();

// One line of the log, LF included: the item's fields and the writer's, 14 in all.
std::wstring FormatActionLogLine(const CActionItem& item, const ActionLogWriterIdentity& writer);

// The calling thread's account, domain and user joined by a backslash; empty when it cannot be read.
std::wstring GetCurrentUserSamName();
// Opens the file for appending (created when absent), sharing it with readers only.
HRESULT OpenForAppend(LPCWSTR path, ScopedHandle& file);
// Appends the bytes at the file's end; a failure is the system's error. A write that fails part-way cuts the file back
// to its old end, so that no half line is left for the next one to be glued to.
HRESULT AppendToOpenFile(HANDLE file, const BYTE* data, DWORD length);

// Lets tests make appends fail as a full disk or a vanished share would: the next `count` writes fail with the error.
class ActionLogWriteFaultInjector {
public:
    static void FailWrites(DWORD error, unsigned count);
    static void Clear() { FailWrites(ERROR_SUCCESS, 0); }
    // Called before each write: the error this one is to fail with, or ERROR_SUCCESS.
    static DWORD TakeWriteFailure();
};
// Both in one.
HRESULT AppendToFile(LPCWSTR path, const BYTE* data, DWORD length);
