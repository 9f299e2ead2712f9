/*
 * Routes file-open requests either to a replaceable handler held in one function-local static or
 * to the common open dialog.
 */
#include "FileChooser.h"

#include <commdlg.h>

#include <utility>
#include <vector>

namespace {

OpenFileHandler& Handler()
{
    static OpenFileHandler handler;
    return handler;
}

}  // namespace

OpenFileHandler SetOpenFileHandler(OpenFileHandler handler)
{
    return std::exchange(Handler(), std::move(handler));
}

BOOL ChooseFileToOpen(HWND owner, const wchar_t* defaultExtension, std::wstring& path)
{
    const std::wstring extension = defaultExtension ? defaultExtension : L"";
    // A set handler takes the request entirely; a null extension reaches it as an empty string.
    if (const OpenFileHandler& handler = Handler()) return handler(owner, extension, path);

    // Without a hook or a template the system shows its current (Explorer) style of the dialog.
    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW info = {};
    info.lStructSize = sizeof(info);
    info.hwndOwner = owner;
    info.lpstrFile = buffer.data();
    info.nMaxFile = static_cast<DWORD>(buffer.size());
    info.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    info.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!GetOpenFileNameW(&info)) return FALSE;
    path = buffer.data();
    return TRUE;
}
