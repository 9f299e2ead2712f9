/*
 * Wraps SHBrowseForFolderW. Browse fills BROWSEINFOW with this object as the callback data. On
 * start the shell's callback records the browser window and subclasses it, and the subclass passes
 * OK and Cancel clicks to the virtual handlers until the window is destroyed. The message helpers
 * do nothing while no browser window is known. A process-wide handler, when set, takes the
 * browser's place entirely.
 */
#include "BrowseFolderDlg.h"

#include <commctrl.h>

#include <utility>

namespace {

CBrowseFolderDlg::Handler& BrowseHandler()
{
    // One handler for the whole process, shared by every instance.
    static CBrowseFolderDlg::Handler handler;
    return handler;
}

}  // namespace

CBrowseFolderDlg::CBrowseFolderDlg(HWND parent) : m_parent(parent)
{
    m_info.ulFlags = BIF_RETURNONLYFSDIRS;
}

CBrowseFolderDlg::Handler CBrowseFolderDlg::SetHandler(Handler handler)
{
    return std::exchange(BrowseHandler(), std::move(handler));
}

BOOL CBrowseFolderDlg::Browse(LPCWSTR title, LPCWSTR initialPath, LPCITEMIDLIST root)
{
    m_title = title ? title : L"";
    // A null path keeps the initial path of an earlier call on the same object.
    if (initialPath) m_initialPath = initialPath;
    m_info.hwndOwner = m_parent;
    m_info.pidlRoot = root;
    m_info.pszDisplayName = nullptr;
    m_info.lpszTitle = m_title.c_str();
    m_info.lpfn = &BrowseCallback;
    m_info.lParam = reinterpret_cast<LPARAM>(this);

    if (const Handler& handler = BrowseHandler()) {
        std::wstring path;
        if (!handler(*this, path)) return FALSE;
        m_folderPath = path;
        return TRUE;
    }

    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&m_info);
    // The browser has closed by now, so later message helpers do nothing.
    m_browser = nullptr;
    if (!item) return FALSE;
    wchar_t path[MAX_PATH] = {};
    // Fails for a folder with no file system path, such as a virtual shell folder; the ID list is
    // freed either way.
    const BOOL found = SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
    if (!found) return FALSE;
    m_folderPath = path;
    return TRUE;
}

void CBrowseFolderDlg::EnableOK(BOOL enable)
{
    if (m_browser) SendMessageW(m_browser, BFFM_ENABLEOK, 0, enable);
}

void CBrowseFolderDlg::SetSelection(LPCITEMIDLIST item)
{
    if (m_browser) SendMessageW(m_browser, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(item));
}

void CBrowseFolderDlg::SetSelection(LPCWSTR path)
{
    if (m_browser && path) SendMessageW(m_browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path));
}

void CBrowseFolderDlg::SetStatusText(LPCWSTR text)
{
    if (m_browser) SendMessageW(m_browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(text ? text : L""));
}

void CBrowseFolderDlg::OnInitialized()
{
    if (!m_initialPath.empty()) SetSelection(m_initialPath.c_str());
}

int CALLBACK CBrowseFolderDlg::BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data)
{
    auto* self = reinterpret_cast<CBrowseFolderDlg*>(data);
    // A callback of the shell: nothing may unwind through it.
    try {
        switch (message) {
        case BFFM_INITIALIZED:
            self->m_browser = window;
            // Subclass id 1 with this object as data; the subclass removes itself on WM_NCDESTROY.
            SetWindowSubclass(window, &BrowserSubclassProc, 1, reinterpret_cast<DWORD_PTR>(self));
            self->OnInitialized();
            break;
        case BFFM_SELCHANGED:
            self->m_browser = window;
            self->OnSelChanged(reinterpret_cast<LPCITEMIDLIST>(lParam));
            break;
        case BFFM_VALIDATEFAILEDW:
            // A nonzero answer keeps the browser open on the typed name; 0 closes it.
            return self->OnValidateFailed(reinterpret_cast<LPCWSTR>(lParam)) ? 1 : 0;
        default:
            break;
        }
    } catch (...) {
    }
    return 0;
}

LRESULT CALLBACK CBrowseFolderDlg::BrowserSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                       UINT_PTR id, DWORD_PTR data)
{
    auto* self = reinterpret_cast<CBrowseFolderDlg*>(data);
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        try {
            // The handlers run before DefSubclassProc, so the browser still closes after them.
            if (LOWORD(wParam) == IDOK) self->OnOK();
            if (LOWORD(wParam) == IDCANCEL) self->OnCancel();
        } catch (...) {
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &BrowserSubclassProc, id);
        self->m_browser = nullptr;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
