#include "AssetInfoJsonBuilder.h"

#include "base/Text.h"

#include <picojson.h>

std::wstring FormatMemorySize(ULONGLONG bytes)
{
    static const wchar_t* const kUnits[] = {L"", L"K", L"M", L"G", L"T", L"P", L"E", L"Z", L"Y"};
    double value = static_cast<double>(bytes);
    size_t steps = 0;
    while (value >= 1024.0) {
        value /= 1024.0;
        ++steps;
    }
    const wchar_t* unit = steps < sizeof(kUnits) / sizeof(kUnits[0]) ? kUnits[steps] : L"-";
    return Format(L"%.1f %lsB", value, unit);
}

void CAssetInfoJsonBuilder::SetString(const std::wstring& name, const std::wstring& value)
{
    m_members[ToUtf8(name)] = ToUtf8(value);
}

void CAssetInfoJsonBuilder::AddOsInfo(const OsInfo& os)
{
    SetString(AGENT_ASSET_KEY_PREFIX L"OsName", os.Caption);
    SetString(AGENT_ASSET_KEY_PREFIX L"OsVersion", os.Version);
    SetString(AGENT_ASSET_KEY_PREFIX L"SystemArchitecture", os.OSArchitecture);
    SetString(AGENT_ASSET_KEY_PREFIX L"OsCSDVersion", os.CSDVersion);
    SetString(AGENT_ASSET_KEY_PREFIX L"Memory", FormatMemorySize(os.TotalPhysicalMemory));
}

void CAssetInfoJsonBuilder::AddProcessors(const std::vector<ProcessorInfo>& processors)
{
    std::wstring names;
    for (const ProcessorInfo& processor : processors) {
        if (!names.empty()) names += L", ";
        names += processor.Name;
    }
    SetString(AGENT_ASSET_KEY_PREFIX L"Processor", names);
}

void CAssetInfoJsonBuilder::AddBaseBoards(const std::vector<BaseBoardInfo>& boards)
{
    if (boards.empty()) return;
    const BaseBoardInfo& board = boards.front();
    SetString(AGENT_ASSET_KEY_PREFIX L"baseboard.Manufacturer", board.Manufacturer);
    SetString(AGENT_ASSET_KEY_PREFIX L"baseboard.Model", board.Model);
    SetString(AGENT_ASSET_KEY_PREFIX L"baseboard.Name", board.Name);
    SetString(AGENT_ASSET_KEY_PREFIX L"baseboard.SerialNumber", board.SerialNumber);
    SetString(AGENT_ASSET_KEY_PREFIX L"baseboard.Product", board.Product);
}

HRESULT CAssetInfoJsonBuilder::Serialize(std::wstring& json) const
{
    try {
        picojson::object object;
        for (const auto& [name, value] : m_members) object[name] = picojson::value(value);
        std::string text = picojson::value(object).serialize();
        std::wstring wide;
        if (!WideFromUtf8(text, wide)) return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
        json = std::move(wide);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
