#pragma once
// What a magic-packet sender DLL tells the frame about itself. The four sender exports are the same in every sender
// but for these values, so the frame defines them once (SenderExports.cpp, built into each sender DLL by
// gavelin_add_plugin(... SENDER_EXPORTS)) and each DLL defines only kSenderPlugin, e.g.
//
//   const SenderPlugin kSenderPlugin = {kPluginId, nullptr, ShowSetupDialog<CMPSDirectHopSetupDlg>,
//                                       IDD_DIRECTHOP_SETUP, SendPacket};

#include "PluginFrame.h"

struct SenderPlugin {
    GUID Id;
    // Where MPSGetMessageW looks first: nullptr for the system's table, kOwnMessageTable for the DLL's own.
    const wchar_t* MessageTable;
    int (*ShowSetupDlg)(HWND owner, LPWSTR options, DWORD cch, UINT dialogId) noexcept;
    UINT SetupDialogId;
    // Called with a target only (the export refuses a null one), inside GuardedCall: it may throw.
    HRESULT (*SendPacket)(const SenderTarget& target, LPCWSTR options);
};

// Defined by each sender DLL.
extern const SenderPlugin kSenderPlugin;
