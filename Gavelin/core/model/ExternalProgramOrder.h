#pragma once
#include "ExternalProgram.h"

// An external program placed on a host: a copy of the program's fields, read from the program record with the host.
class CExternalProgramOrder : public CExternalProgram {
public:
    GUID ExternalProgramOrderId = GUID_NULL;
    DWORD DisplayOrder = 0;

    bool operator==(const CExternalProgramOrder&) const = default;
};
