#pragma once
#include "GVMGVAgentParam.h"
#include "PluginFrame/OptionsSetupDlg.h"

#include <cstddef>

// One choice of a command combo box: its text and the command code it stands for.
struct GVAgentCommandChoice {
    UINT stringId;
    DWORD code;
};

// A combo box of the setup dialog: its option, its choices, and the choice shown when the option holds none of
// their codes.
struct GVAgentCommandCombo {
    int controlId;
    DWORD CGVMGVAgentParam::*member;
    const GVAgentCommandChoice* choices;
    size_t count;
    size_t fallbackIndex;
};

// The five combo boxes in dialog order.
const GVAgentCommandCombo* GetGVAgentCommandCombos(size_t& count);
// The choice a combo box shows for a command code.
size_t SelectGVAgentCommandChoice(const GVAgentCommandCombo& combo, DWORD code);

// Setup dialog 102: the commands sent for the five power operations, how and where the agent is reached, its key.
class CGVMGVAgentSetupDlg : public COptionsSetupDlg<CGVMGVAgentParam> {
public:
    using COptionsSetupDlg::COptionsSetupDlg;

    BOOL OnInitDialog() override;
    void OnOK() override;
};
