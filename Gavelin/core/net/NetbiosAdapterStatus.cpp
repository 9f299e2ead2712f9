#include "NetbiosAdapterStatus.h"

#include "base/Text.h"

#include <nb30.h>

#include <cstring>
#include <string>

namespace {

// The adapter status block with room for the name table that follows it.
constexpr WORD kAdapterStatusSize = 600;

bool RunNcb(NCB& ncb) { return Netbios(&ncb) == NRC_GOODRET && ncb.ncb_retcode == NRC_GOODRET; }

} // namespace

void MakeNetbiosCallName(const wchar_t* hostName, UINT codePage, BYTE name[16])
{
    memset(name, ' ', 15);
    name[15] = 0;
    std::wstring upper = ToUpperAscii(hostName ? hostName : L"");
    // Convert first, then cut by bytes: 15 characters of a double-byte code page can take 30 bytes. Each character
    // (a surrogate pair counts as one) is converted alone so that the cut never falls inside one.
    size_t used = 0;
    for (size_t i = 0; i < upper.size();) {
        size_t length = IS_HIGH_SURROGATE(upper[i]) && i + 1 < upper.size() ? 2 : 1;
        std::string bytes = ToCodePage(std::wstring_view(upper).substr(i, length), codePage);
        if (used + bytes.size() > 15) break;
        memcpy(name + used, bytes.data(), bytes.size());
        used += bytes.size();
        i += length;
    }
}

BOOL QueryNetbiosAdapterMac(const wchar_t* hostName, BYTE mac[6])
{
    if (!mac) return FALSE;
    LANA_ENUM lanas = {};
    NCB ncb = {};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
    ncb.ncb_length = sizeof(lanas);
    if (!RunNcb(ncb) || lanas.length == 0) return FALSE;
    const UCHAR lana = lanas.lana[0];

    ncb = NCB{};
    ncb.ncb_command = NCBRESET;
    ncb.ncb_lana_num = lana;
    if (!RunNcb(ncb)) return FALSE;

    alignas(ADAPTER_STATUS) BYTE status[kAdapterStatusSize] = {};
    ncb = NCB{};
    ncb.ncb_command = NCBASTAT;
    ncb.ncb_lana_num = lana;
    MakeNetbiosCallName(hostName, CP_ACP, ncb.ncb_callname);
    ncb.ncb_buffer = status;
    ncb.ncb_length = sizeof(status);
    if (!RunNcb(ncb)) return FALSE;

    const BYTE* address = reinterpret_cast<const ADAPTER_STATUS*>(status)->adapter_address;
    // An adapter that reports no address (Wine answers that way) gives nothing a wake-up could use.
    bool zero = true;
    for (int i = 0; i < 6; ++i) zero = zero && address[i] == 0;
    if (zero) return FALSE;
    memcpy(mac, address, 6);
    return TRUE;
}
