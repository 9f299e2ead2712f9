#include "CommandLine.h"

#include "LastError.h"
#include "ScopedHandle.h"

#include <shellapi.h>

std::wstring QuoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;

    // Backslashes are literal except before a quote: there 2n backslashes stand for n, and 2n+1 for n and the quote.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // Before the closing quote every backslash doubles.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

HRESULT SplitCommandLine(LPCWSTR commandLine, std::wstring& program, std::wstring& parameters)
{
    // CommandLineToArgvW answers an empty line with the path of the running program: that would start ourselves.
    if (!commandLine || !*commandLine) return E_INVALIDARG;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args) return HResultFromLastError();
    ScopedLocalMemory argsMemory(args);
    std::wstring first = count > 0 ? args[0] : L"";
    std::wstring rest;
    for (int i = 1; i < count; ++i) {
        if (i > 1) rest.push_back(L' ');
        rest += QuoteArgument(args[i]);
    }
    if (first.empty()) return E_INVALIDARG;  // a line of blanks, or one that starts with a blank, names no program
    program = std::move(first);
    parameters = std::move(rest);
    return S_OK;
}

HRESULT LaunchProgram(LPCWSTR commandLine, LPCWSTR workingDirectory, HWND owner)
{
    std::wstring program;
    std::wstring parameters;
    HRESULT hr = SplitCommandLine(commandLine, program, parameters);
    if (FAILED(hr)) return hr;

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_DOENVSUBST;
    info.hwnd = owner;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = workingDirectory;
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = ShellExecuteExW(&info);
    const HRESULT launchError = HResultFromLastError();
    ScopedHandle process(info.hProcess);
    if (!started || reinterpret_cast<INT_PTR>(info.hInstApp) <= 32) return launchError;
    return S_OK;
}
