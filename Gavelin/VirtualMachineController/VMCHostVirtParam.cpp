/*
 * Reads and writes the controller's four options through one table of key names and member
 * pointers, so Read and Write always use the same keys; CGavelinParams parses, escapes and renders
 * the text.
 */
#include "VMCHostVirtParam.h"

#include "base/GavelinParams.h"

namespace {

struct Field {
    const wchar_t* name;
    std::wstring CVMCHostVirtParam::*member;
};

constexpr Field kFields[] = {
    {L"UID", &CVMCHostVirtParam::UID},
    {L"PWD", &CVMCHostVirtParam::PWD},
    {L"SERVER", &CVMCHostVirtParam::SERVER},
    {L"VMNAME", &CVMCHostVirtParam::VMNAME},
};

} // namespace

HRESULT CVMCHostVirtParam::Read(const wchar_t* options)
{
    CGavelinParams params;
    // Returning here, before the loop, leaves every field as it was.
    if (!params.Parse(options)) return E_INVALIDARG;
    for (const Field& field : kFields) this->*field.member = params.GetParam(field.name);
    return S_OK;
}

HRESULT CVMCHostVirtParam::Write(std::wstring& options) const
{
    CGavelinParams params;
    for (const Field& field : kFields) {
        if (!params.AddParam(field.name, (this->*field.member).c_str())) return E_INVALIDARG;
    }
    // options is assigned only after every field was added, so a failed add leaves it untouched.
    options = params.Render();
    return S_OK;
}
