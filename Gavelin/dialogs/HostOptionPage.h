#pragma once
#include "HostPropertyPage.h"
#include "PluginChoice.h"

// How the hosts' power state is checked, how they are powered on, which virtual-machine controller serves them (with
// its option string) and three update options. With several hosts a check box shows where they differ, and a check
// box left indeterminate or a list left without a selection keeps each host's value.
class CHostOptionPage : public CHostPropertyPage {
public:
    explicit CHostOptionPage(CHostPropertySheet& sheet);

    // The power-check and power-on lists (by index) and the three check boxes.
    static FieldTable<CHost> Fields();

    const CPluginChoice& GetControllerChoice() const { return m_controllers; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;

private:
    void OnControllerSetup();
    void OnControllerAbout();

    CPluginChoice m_controllers;
};
