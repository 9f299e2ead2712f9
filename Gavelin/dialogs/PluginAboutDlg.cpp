/*
 * Shows a plug-in's information record in the template the subclass picks. The two static
 * formatters build the caption and body without a window, and OnInitDialog puts them into the
 * controls.
 */
#include "PluginAboutDlg.h"

#include "res/Resource.h"

#include "plugin/PluginLibrary.h"

#include "base/Text.h"

#include <shellapi.h>

CPluginAboutDlg::CPluginAboutDlg(UINT templateId, HWND parent) : CDialog(templateId, parent) {}

std::wstring CPluginAboutDlg::FormatPluginText(const PLUGININFOW& info)
{
    return Format(L"%ls\n\n%ls Version %lu.%lu.%lu.%lu\n\n%ls", PluginInfoText(info.DisplayName).c_str(),
                  PluginInfoText(info.FileName).c_str(), info.VersionMajor, info.VersionMinor, info.VersionBuild,
                  info.VersionRevision, PluginInfoText(info.Copyright).c_str());
}

std::wstring CPluginAboutDlg::FormatPluginTitle(const std::wstring& caption, const PLUGININFOW& info)
{
    // The name is put in as text: a "%" in it is no insert.
    std::wstring title = caption;
    // Only the first "%1" is replaced; a caption without one stays as it is.
    if (size_t at = title.find(L"%1"); at != std::wstring::npos) title.replace(at, 2, PluginInfoText(info.DisplayName));
    return title;
}

BOOL CPluginAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!PluginInfo) return TRUE;
    SHFILEINFOW file = {};
    // With SHGFI_USEFILEATTRIBUTES no file is opened: the icon is the one for the extension.
    if (SHGetFileInfoW(L".DLL", FILE_ATTRIBUTE_NORMAL, &file, sizeof(file), SHGFI_ICON | SHGFI_USEFILEATTRIBUTES)) {
        m_icon.Reset(file.hIcon);
        SendDlgItemMessageW(m_hWnd, IDC_PLUGIN_ICON, STM_SETICON, reinterpret_cast<WPARAM>(file.hIcon), 0);
    }
    wchar_t caption[256] = {};
    GetWindowTextW(m_hWnd, caption, ARRAYSIZE(caption));
    SetWindowTextW(m_hWnd, FormatPluginTitle(caption, *PluginInfo).c_str());
    SetItemText(IDC_PLUGIN_TEXT, FormatPluginText(*PluginInfo));
    SetItemText(IDC_PLUGIN_DESCRIPTION, PluginInfoText(PluginInfo->Description));
    // The focus on OK, not on the description, which would show selected.
    SetFocus(GetItem(IDOK));
    // FALSE because the focus was set here.
    return FALSE;
}
