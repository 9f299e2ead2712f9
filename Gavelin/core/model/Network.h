#pragma once
#include "base/Guid.h"

#include <string>

// A network: the hosts whose (IPAddress AND SubnetMask) equals (NetworkAddress AND the network's SubnetMask).
class CNetwork {
public:
    virtual ~CNetwork() = default;

    GUID NetworkId = GUID_NULL;
    std::wstring NetworkName;
    std::wstring Comment;
    DWORD NetworkAddress = 0;
    DWORD SubnetMask = 0;

    bool operator==(const CNetwork&) const = default;
};
