#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Every file dialog of the window layer goes through here. The platform's file dialogs run modal loops of the shell
// that no test can drive, so tests put a chooser in place that hands back a path of theirs (or cancels).

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind Kind = FileDialogKind::Open;
    // Without the dot ("gvdata"); appended to a typed name that has none.
    std::wstring DefaultExtension;
    // The filter in the platform's form: display text and pattern pairs, separated and ended by "|".
    std::wstring Filter;
    // Where the dialog starts; empty: where the platform would.
    std::wstring InitialFolder;
};

// TRUE with the chosen path; FALSE when the user cancelled or no dialog could be shown.
using FileDialogHandler = std::function<bool(HWND owner, const FileDialogRequest& request, std::wstring& path)>;

bool ChooseFilePath(HWND owner, const FileDialogRequest& request, std::wstring& path);
// An empty handler restores the platform's dialogs. Answers the handler that was in place.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The (display text, pattern) pairs of a filter; a trailing text without its pattern is dropped.
std::vector<std::pair<std::wstring, std::wstring>> ParseFileFilter(const std::wstring& filter);
