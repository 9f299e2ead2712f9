#pragma once
#include <windows.h>

#include <string>

// The options of VMCHostVirt.dll: where the machine is and as whom to ask for it.
class CVMCHostVirtParam {
public:
    std::wstring UID;     // domain\user allowed; empty: the caller's own account
    std::wstring PWD;
    std::wstring SERVER;  // the Hyper-V server; only remote servers are supported
    std::wstring VMNAME;  // the machine's display name

    // Every field from the option string; a missing one becomes empty. E_INVALIDARG when the text cannot be read
    // (the fields are then unchanged).
    HRESULT Read(const wchar_t* options);
    // Every field as a new option string.
    HRESULT Write(std::wstring& options) const;
};
