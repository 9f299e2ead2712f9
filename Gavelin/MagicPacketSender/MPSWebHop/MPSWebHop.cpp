// MPSWebHop.dll: wakes a host that no broadcast reaches by posting its address and MAC address to a web page the
// user names, which sends the magic packet.

#include "MPSWebHopParam.h"
#include "MPSWebHopResource.h"
#include "MPSWebHopSetupDlg.h"
#include "PluginFrame/SenderPlugin.h"
#include "WebHopSender.h"

#include "base/FileVersionInfo.h"
#include "base/Text.h"

namespace {

// {9E5F6271-3554-4CEC-8FFA-2BF9E20C4AA7}
constexpr GUID kPluginId = {0x9E5F6271, 0x3554, 0x4CEC, {0x8F, 0xFA, 0x2B, 0xF9, 0xE2, 0x0C, 0x4A, 0xA7}};

// "MPSMWebHop/<major>.<minor, two digits>" of this file's version; empty when the version cannot be read.
std::wstring UserAgent()
{
    CFileVersionInfo version;
    const std::wstring path = GetPluginPath();
    if (path.empty() || !version.Load(path.c_str())) return std::wstring();
    const VS_FIXEDFILEINFO* fixed = version.GetFixedFileInfo();
    if (!fixed) return std::wstring();
    return Format(L"MPSMWebHop/%d.%02d", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS));
}

HRESULT SendPacket(const SenderTarget& target, LPCWSTR options)
{
    CMPSWebHopParam param;
    HRESULT hr = param.Read(options);
    if (FAILED(hr)) return E_INVALIDARG;
    return PostWakeRequest(target, param, UserAgent());
}

} // namespace

// The frame defines the exports on these (SenderExports.cpp).
const SenderPlugin kSenderPlugin = {kPluginId, kOwnMessageTable, ShowSetupDialog<CMPSWebHopSetupDlg>, IDD_WEBHOP_SETUP,
                                    SendPacket};
