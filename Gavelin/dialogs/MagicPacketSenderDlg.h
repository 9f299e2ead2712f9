#pragma once
#include "ui/Dialog.h"
#include "config/MagicPacketSenderSetting.h"

#include <string>
#include <vector>

class CMagicPacketSender;

// One sender entry: its broadcast address and the loaded sender plug-in that wakes the hosts there, with that
// plug-in's own setup dialog and information. OK writes the entry in place; a sender must be chosen.
class CMagicPacketSenderDlg : public CDialog {
public:
    // senders: the loaded sender plug-ins in the sender manager's order; they outlive the dialog.
    CMagicPacketSenderDlg(CMagicPacketSenderSetting* entry, std::vector<CMagicPacketSender*> senders,
                          HWND parent = nullptr);

    // The option text being edited and the sender it belongs to.
    const std::wstring& GetOptionText() const { return m_options; }
    const GUID& GetOptionOwner() const { return m_optionOwner; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    void OnOK() override;

private:
    // The sender chosen in the combo box; null for "未選択".
    CMagicPacketSender* ChosenSender() const;
    void OnSetup();
    void OnAbout();

    CMagicPacketSenderSetting* m_entry;
    std::vector<CMagicPacketSender*> m_senders;
    std::wstring m_options;
    GUID m_optionOwner = GUID_NULL;
};
