#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"

#include "plugin/PluginInterface.h"

// The information box of a plug-in: its name, file, version, copyright and description from its information record.
// The power-module, sender and controller boxes differ only in their template.
class CPluginAboutDlg : public CDialog {
public:
    CPluginAboutDlg(UINT templateId, HWND parent);

    // The record to show, not owned; set by the opener before DoModal. Without one the box shows its empty template.
    const PLUGININFOW* PluginInfo = nullptr;

    // "%s\n\n%s Version %d.%d.%d.%d\n\n%s": name, file, version and copyright.
    static std::wstring FormatPluginText(const PLUGININFOW& info);
    // The template's caption with "%1" replaced by the name.
    static std::wstring FormatPluginTitle(const std::wstring& caption, const PLUGININFOW& info);

protected:
    BOOL OnInitDialog() override;

private:
    ScopedIcon m_icon;
};
