#include "GVMGVAgentParam.h"

#include "PluginFrame/PluginOptions.h"

namespace {

const PluginOptionField<CGVMGVAgentParam> kFields[] = {
    {L"PWROFF", &CGVMGVAgentParam::PWROFF},       {L"REBOOT", &CGVMGVAgentParam::REBOOT},
    {L"LOGOFF", &CGVMGVAgentParam::LOGOFF},       {L"SUSPEND", &CGVMGVAgentParam::SUSPEND},
    {L"HIBERNATE", &CGVMGVAgentParam::HIBERNATE}, {L"USEIPADDR", &CGVMGVAgentParam::USEIPADDR},
    {L"RUNASSVC", &CGVMGVAgentParam::RUNASSVC},   {L"PORT", &CGVMGVAgentParam::PORT},
    {L"KEY", &CGVMGVAgentParam::KEY},
};

} // namespace

HRESULT CGVMGVAgentParam::Read(const wchar_t* options)
{
    return ReadPluginOptions(options, kFields, *this);
}

HRESULT CGVMGVAgentParam::Write(std::wstring& options) const
{
    return WritePluginOptions(*this, kFields, options);
}
