#include "GVMGVAgentParam.h"

#include "base/GavelinParams.h"

namespace {

struct NumberField {
    const wchar_t* name;
    DWORD CGVMGVAgentParam::*member;
};

const NumberField kNumbers[] = {
    {L"PWROFF", &CGVMGVAgentParam::PWROFF},       {L"REBOOT", &CGVMGVAgentParam::REBOOT},
    {L"LOGOFF", &CGVMGVAgentParam::LOGOFF},       {L"SUSPEND", &CGVMGVAgentParam::SUSPEND},
    {L"HIBERNATE", &CGVMGVAgentParam::HIBERNATE}, {L"USEIPADDR", &CGVMGVAgentParam::USEIPADDR},
    {L"RUNASSVC", &CGVMGVAgentParam::RUNASSVC},   {L"PORT", &CGVMGVAgentParam::PORT},
};

} // namespace

HRESULT CGVMGVAgentParam::Read(const wchar_t* options)
{
    CGavelinParams params;
    if (!params.Parse(options)) return E_INVALIDARG;
    CGVMGVAgentParam read = *this;
    for (const NumberField& field : kNumbers) params.GetNumber(field.name, read.*field.member);
    read.KEY = params.GetParam(L"KEY");
    *this = std::move(read);
    return S_OK;
}

HRESULT CGVMGVAgentParam::Write(std::wstring& options) const
{
    CGavelinParams params;
    for (const NumberField& field : kNumbers) {
        if (!params.AddNumber(field.name, this->*field.member)) return E_INVALIDARG;
    }
    if (!params.AddParam(L"KEY", KEY.c_str())) return E_INVALIDARG;
    options = params.Render();
    return S_OK;
}
