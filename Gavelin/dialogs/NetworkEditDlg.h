#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"
#include "model/Network.h"

#include <string>

// A network's address, mask and comment; its name follows from address and mask ("192.168.1.0/24").
class CNetworkEditDlg : public CDialog {
public:
    explicit CNetworkEditDlg(CNetwork* network, HWND parent = nullptr);

    // A mask is valid when it is 0xFFFFFFFF shifted left by 0 to 32 bits; length receives 32 minus the shift.
    static bool PrefixLengthOfMask(DWORD mask, UINT& length);
    // The mask of a prefix length 0 to 32.
    static DWORD MaskOfPrefixLength(UINT length);
    // "<address AND mask>/<length>" for a valid mask.
    static std::wstring BuildNetworkName(DWORD address, DWORD mask, UINT length);
    static bool IsPrefixMask(DWORD mask);

    // The name (shown, and stored as the dialog builds it), address, mask and comment.
    static FieldTable<CNetwork> Fields();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    void OnOK() override;

private:
    void OnMaskChanged();
    void RefreshName();
    void OnPrefixLengthChanged();

    const CNetwork* m_network;
    ScopedIcon m_icon;
    bool m_initialized = false;
    bool m_clearingPrefix = false;
};
