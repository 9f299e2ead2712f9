#pragma once
#include "base/Guid.h"

#include <string>

// A program or document the user can start for a host.
class CExternalProgram {
public:
    virtual ~CExternalProgram() = default;

    std::wstring Title;
    std::wstring ProgramPath;
    std::wstring WorkingDirectory;
    GUID ExternalProgramId = GUID_NULL;
    std::wstring Description;

    bool operator==(const CExternalProgram&) const = default;
};
