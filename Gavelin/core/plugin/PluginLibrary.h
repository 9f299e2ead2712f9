#pragma once
#include "PluginInterface.h"

#include "base/Module.h"

#include <cwchar>
#include <string>

// What the three plug-in wrappers share: the library, loaded by full path, and the three exports every family has.
// A wrapper owns its library; deleting it unloads the DLL.
class CPluginLibrary {
public:
    CPluginLibrary() = default;
    virtual ~CPluginLibrary() = default;
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    // LoadLibraryW with the full path, without the system's error boxes for files that are no loadable library.
    HRESULT Load(const std::wstring& path);

    // The plug-in's text for a code through its message export (a 1024-character buffer, *size 1024). Empty when the
    // export is missing or answers FALSE. The text is cut at the buffer's end: a plug-in need not have terminated it.
    std::wstring GetMessageText(HRESULT code) const;

    // Calls the information export with a zeroed record of Size 1572 and returns its result. Every text field of the
    // record is terminated within its buffer afterwards, whatever the plug-in wrote.
    HRESULT QueryInfo(PLUGININFOW& info) const;

    CModule Module;
    PluginGetInfoProc GetInfo = nullptr;
    PluginGetMessageProc GetMessage = nullptr;
    PluginShowSetupDlgProc ShowSetupDlg = nullptr;

protected:
    // Looks an export up by name; null when the DLL lacks it.
    template <typename F>
    bool Bind(const wchar_t* name, F& proc) const
    {
        proc = nullptr;
        return SUCCEEDED(Module.GetProc(name, &proc));
    }
};

// A text field of a plug-in's record, read no further than its buffer.
template <size_t N>
std::wstring PluginInfoText(const WCHAR (&field)[N])
{
    return std::wstring(field, wcsnlen(field, N));
}
