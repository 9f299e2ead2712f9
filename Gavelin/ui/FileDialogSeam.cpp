/*
 * Hands every file choice either to a handler put in place by SetFileDialogHandler or, when none
 * is, to the platform's common item dialog. The handler sits in a function-local static that is
 * built on first use, and swapping it returns the old one so a test can put it back.
 * ParseFileFilter splits the "|"-separated filter into (text, pattern) pairs, which the platform
 * dialog turns into its list of file types.
 */
#include "FileDialogSeam.h"

#include "base/ComPtr.h"

#include <shobjidl.h>

namespace {

FileDialogHandler& Handler()
{
    static FileDialogHandler handler;
    return handler;
}

// The platform's Vista-style dialog. The old dialog's flags map onto its options: the read-only box is never shown
// there, an existing file is confirmed before it is overwritten, and only file-system paths are offered.
bool ShowPlatformFileDialog(HWND owner, const FileDialogRequest& request, std::wstring& path)
{
    const bool save = request.Kind == FileDialogKind::Save;
    ComPtr<IFileDialog> dialog;
    // A failure here returns the same false as a cancel, so the caller cannot tell the two apart.
    if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileDialog, dialog.ReceiveVoid()))) {
        return false;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // Starts from the dialog's own default options and adds to them; if GetOptions fails, options
    // stays 0 and only the flags below are set.
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    // Save asks before replacing a file; Open accepts only a file that exists.
    options |= save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);

    const auto pairs = ParseFileFilter(request.Filter);
    std::vector<COMDLG_FILTERSPEC> specs;
    // The specs point into the strings held by pairs, which stays alive until the function
    // returns, past SetFileTypes.
    for (const auto& pair : pairs) specs.push_back({pair.first.c_str(), pair.second.c_str()});
    if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    if (!request.DefaultExtension.empty()) dialog->SetDefaultExtension(request.DefaultExtension.c_str());
    if (!request.InitialFolder.empty()) {
        ComPtr<IShellItem> folder;
        // A folder that cannot be parsed is ignored, and the dialog opens where the platform
        // would.
        if (SUCCEEDED(SHCreateItemFromParsingName(request.InitialFolder.c_str(), nullptr, IID_IShellItem,
                                                  folder.ReceiveVoid()))) {
            dialog->SetFolder(folder.Get());
        }
    }
    if (FAILED(dialog->Show(owner))) return false;  // cancelled, or the dialog failed
    ComPtr<IShellItem> result;
    if (FAILED(dialog->GetResult(result.Receive()))) return false;
    wchar_t* chosen = nullptr;
    // The path is allocated by the shell item; it is copied into path and then freed with
    // CoTaskMemFree.
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &chosen)) || !chosen) return false;
    path = chosen;
    CoTaskMemFree(chosen);
    return true;
}

}  // namespace

bool ChooseFilePath(HWND owner, const FileDialogRequest& request, std::wstring& path)
{
    if (Handler()) return Handler()(owner, request, path);
    return ShowPlatformFileDialog(owner, request, path);
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    FileDialogHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

std::vector<std::pair<std::wstring, std::wstring>> ParseFileFilter(const std::wstring& filter)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    // "A|a|B|b||" gives the parts A, a, B, b and the empty text between the last two bars; with no
    // trailing bar, "A|a" gets its last part "a" from the remainder below.
    for (size_t bar = filter.find(L'|'); bar != std::wstring::npos; bar = filter.find(L'|', start)) {
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < filter.size()) parts.push_back(filter.substr(start));
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // "A|a||B|b|" gives A, a, "", B, b: the empty text at index 2 stops the loop, so B is
        // dropped.
        if (parts[i].empty()) break;  // the "||" that ends the filter
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}
