/*
 * Reads and writes the relay sender's PORT and HOSTNAME through one shared field table.
 */
#include "MPSRelayHopParam.h"

#include "PluginFrame/PluginOptions.h"

namespace {

// Because Read and Write both use this table, a setting added here is both read and written.
const PluginOptionField<CMPSRelayHopParam> kFields[] = {
    {L"PORT", &CMPSRelayHopParam::PORT},
    {L"HOSTNAME", &CMPSRelayHopParam::HOSTNAME},
};

} // namespace

HRESULT CMPSRelayHopParam::Read(const wchar_t* options)
{
    return ReadPluginOptions(options, kFields, *this);
}

HRESULT CMPSRelayHopParam::Write(std::wstring& options) const
{
    return WritePluginOptions(*this, kFields, options);
}
