#pragma once
#include <windows.h>

#include <shlobj.h>

#include <functional>
#include <string>

// The shell's folder browser. Its steps are virtual so that a subclass can watch the selection or keep the browser
// open on a name it does not accept.
class CBrowseFolderDlg {
public:
    explicit CBrowseFolderDlg(HWND parent);
    virtual ~CBrowseFolderDlg() = default;
    CBrowseFolderDlg(const CBrowseFolderDlg&) = delete;
    CBrowseFolderDlg& operator=(const CBrowseFolderDlg&) = delete;

    // Runs the browser; TRUE with the chosen folder's path, FALSE when the user cancels or the folder has no path.
    virtual BOOL Browse(LPCWSTR title, LPCWSTR initialPath, LPCITEMIDLIST root);
    const std::wstring& GetFolderPath() const { return m_folderPath; }
    const std::wstring& GetInitialPath() const { return m_initialPath; }
    const BROWSEINFOW& GetBrowseInfo() const { return m_info; }

    // Messages to the open browser (from its callbacks).
    virtual void EnableOK(BOOL enable);
    virtual void SetSelection(LPCITEMIDLIST item);
    virtual void SetSelection(LPCWSTR path);
    virtual void SetStatusText(LPCWSTR text);

    // The browser's events. The base selects the initial path, does nothing on OK, Cancel and a selection change, and
    // keeps the browser open on a name that names no folder.
    virtual void OnInitialized();
    virtual void OnOK() {}
    virtual void OnCancel() {}
    virtual void OnSelChanged(LPCITEMIDLIST) {}
    virtual BOOL OnValidateFailed(LPCWSTR) { return TRUE; }

    // The shell's browser is a modal loop of its own that no test can drive: tests put a handler in its place, which
    // answers the chosen path (or FALSE for a cancel). An empty handler restores the browser; answers the previous one.
    using Handler = std::function<BOOL(CBrowseFolderDlg& dialog, std::wstring& path)>;
    static Handler SetHandler(Handler handler);

protected:
    HWND m_parent;
    HWND m_browser = nullptr;   // while the browser is open
    BROWSEINFOW m_info = {};
    std::wstring m_title;
    std::wstring m_initialPath;
    std::wstring m_folderPath;

private:
    static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);
    static LRESULT CALLBACK BrowserSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                                DWORD_PTR data);
};
