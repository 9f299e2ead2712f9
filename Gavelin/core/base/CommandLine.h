#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Splits a command line as CommandLineToArgvW reads it: argument 0 becomes the program, the rest are joined again into
// parameters, each quoted where needed so that CommandLineToArgvW gives back exactly the same arguments.
HRESULT SplitCommandLine(LPCWSTR commandLine, std::wstring& program, std::wstring& parameters);
// One argument in the form CommandLineToArgvW reads back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);
// Starts the program of a command line through the shell (not waited for).
HRESULT LaunchProgram(LPCWSTR commandLine, LPCWSTR workingDirectory, HWND owner);
