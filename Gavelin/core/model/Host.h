#pragma once
#include "base/Guid.h"

#include <string>
#include <vector>

#include "AssetInfo.h"
#include "ExternalProgramOrder.h"

enum PowerStatusValue : DWORD { PowerStatusOff = 0, PowerStatusOn = 1, PowerStatusUnknown = 2 };
enum PowerCheckMethodValue : DWORD {
    PowerCheckNone = 0,
    PowerCheckPing = 1,
    PowerCheckModule = 2,
    PowerCheckVirtualMachine = 3,
};
enum PowerOnMethodValue : DWORD { PowerOnWakeOnLan = 0, PowerOnVirtualMachine = 1 };

// The host record. A value: copies carry the program placements and the asset information.
class CHost {
public:
    virtual ~CHost() = default;

    // The asset property of that name; empty when absent.
    std::wstring GetAssetProperty(const std::wstring& name) const { return AssetInfo.GetProperty(name); }

    DWORD PowerStatus = PowerStatusUnknown;
    DWORD DHCPClient = 0;
    DWORD PowerCheckMethod = PowerCheckPing;
    DWORD PowerOnMethod = PowerOnWakeOnLan;
    DWORD SyncBroadcastAddress = 0;
    std::wstring HostName;
    DWORD IPAddress = 0;         // host byte order, first octet in the most significant byte
    DWORD BroadcastAddress = 0;  // chooses the magic-packet sender entry
    DWORD SubnetMask = 0;
    BYTE MACAddress[6] = {};     // transmission order
    DWORD GroupFlag = 0;         // bit i: group 'A' + i
    std::wstring Comment;
    GUID ModuleId = GUID_NULL;
    std::wstring ModuleOption;
    std::vector<CExternalProgramOrder> ExternalProgramOrders;
    std::wstring DisplayName;    // unique without regard to case within its folder
    GUID FolderId = GUID_NULL;
    GUID HostId = GUID_NULL;
    GUID VirtualMachineControllerId = GUID_NULL;
    std::wstring VirtualMachineControllerOption;
    GUID AssetId = GUID_NULL;
    GUID RefedAssetId = GUID_NULL;
    CAssetInfo AssetInfo;
    DWORD UpdateAssetByModule = 0;

    bool operator==(const CHost&) const = default;
};
