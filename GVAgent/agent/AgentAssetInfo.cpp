#include "AgentAssetInfo.h"

#include "AssetInfoJsonBuilder.h"
#include "GVAgentSvrConfig.h"

#include "base/RegKeyEx.h"

namespace {

// "." is this computer, without credentials.
constexpr wchar_t kThisComputer[] = L".";

// This computer's instance of a WMI class, appended to `out` when the class has one (S_FALSE: none, still S_OK).
template <typename Wmi, typename Info>
HRESULT ReadInstance(HRESULT (Wmi::*get)(Info&), std::vector<Info>& out)
{
    Wmi wmi;
    HRESULT hr = wmi.Connect(kThisComputer, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    Info info;
    hr = (wmi.*get)(info);
    if (hr == S_OK) out.push_back(std::move(info));
    return FAILED(hr) ? hr : S_OK;
}

void AddAgentRegistryValues(CAssetInfoJsonBuilder& builder)
{
    CRegKeyEx key;
    if (key.Open(HKEY_LOCAL_MACHINE, kAgentRegistryKey, KEY_READ) != ERROR_SUCCESS) return;
    struct Value {
        const wchar_t* registryName;
        const wchar_t* key;
    };
    static const Value kValues[] = {
        {L"AssetId", AGENT_ASSET_KEY_PREFIX L"AssetId"},
        {L"AssetName", AGENT_ASSET_KEY_PREFIX L"AssetName"},
        {L"CurrentVersion", AGENT_ASSET_KEY_PREFIX L"gvagent.CurrentVersion"},
    };
    for (const Value& value : kValues) {
        std::wstring text;
        if (key.QueryString(value.registryName, text) == ERROR_SUCCESS) builder.SetString(value.key, text);
    }
}

} // namespace

HRESULT CollectAssetInfoJson(std::wstring& json)
{
    CWmiWin32OpSys osWmi;
    HRESULT hr = osWmi.Connect(kThisComputer, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    OsInfo os;
    hr = osWmi.GetOsInfo(os);
    if (FAILED(hr)) return hr;

    std::vector<ProcessorInfo> processors;
    hr = ReadInstance(&CWmiWin32Processor::GetProcessorInfo, processors);
    if (FAILED(hr)) return hr;
    std::vector<BaseBoardInfo> boards;
    hr = ReadInstance(&CWmiWin32BaseBoard::GetBaseBoardInfo, boards);
    if (FAILED(hr)) return hr;

    CAssetInfoJsonBuilder builder;
    builder.AddOsInfo(os);
    builder.AddProcessors(processors);
    builder.AddBaseBoards(boards);
    AddAgentRegistryValues(builder);
    return builder.Serialize(json);
}
