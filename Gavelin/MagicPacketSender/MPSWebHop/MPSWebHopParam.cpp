/*
 * Maps each option key to its member of CMPSWebHopParam in one table, so reading and writing the
 * option string go through the same list of keys.
 */
#include "MPSWebHopParam.h"

#include "PluginFrame/PluginOptions.h"

namespace {

using P = CMPSWebHopParam;
const PluginOptionField<P> kFields[] = {
    {L"URL", &P::URL},
    {L"USEAUTH", &P::USEAUTH},
    {L"USERNAME", &P::USERNAME},
    {L"PASSWORD", &P::PASSWORD},
    {L"USEPROXY", &P::USEPROXY},
    {L"PROXYSERVER", &P::PROXYSERVER},
    {L"PROXYUSERNAME", &P::PROXYUSERNAME},
    {L"PROXYPASSWORD", &P::PROXYPASSWORD},
    {L"USEBROADCASTADDRESS", &P::USEBROADCASTADDRESS},
};

} // namespace

HRESULT CMPSWebHopParam::Read(const wchar_t* options)
{
    return ReadPluginOptions(options, kFields, *this);
}

HRESULT CMPSWebHopParam::Write(std::wstring& options) const
{
    return WritePluginOptions(*this, kFields, options);
}
