// The exports of every magic-packet sender DLL, on the values the DLL gives in kSenderPlugin. Built into each sender
// DLL rather than into gvpluginframe: an archive member that only the .def file names would not be linked.

#include "SenderPlugin.h"

extern "C" {

HRESULT WINAPI MPSGetInfoW(PLUGININFOW* info)
{
    return GetPluginInfo(info, kSenderPlugin.Id);
}

BOOL WINAPI MPSGetMessageW(DWORD code, LPWSTR buffer, DWORD* size)
{
    return GetMessageFromTables(code, buffer, size, {kSenderPlugin.MessageTable});
}

int WINAPI MPSShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD)
{
    return kSenderPlugin.ShowSetupDlg(owner, options, cch, kSenderPlugin.SetupDialogId);
}

HRESULT WINAPI MPSSendPacketW(const SenderTarget* target, LPCWSTR options, PluginRequest*)
{
    if (!target) return E_INVALIDARG;
    return GuardedCall([&] { return kSenderPlugin.SendPacket(*target, options); });
}

} // extern "C"
