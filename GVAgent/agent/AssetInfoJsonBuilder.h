#pragma once
#include "wmi/WmiWin32BaseBoard.h"
#include "wmi/WmiWin32OpSys.h"
#include "wmi/WmiWin32Processor.h"

#include <map>
#include <string>
#include <vector>

// The prefix of every asset-information key the agent reports.
#define AGENT_ASSET_KEY_PREFIX L"tanwick.gavelin.v3."

// Byte count as the asset text shows it: "16.0 GB", "1000.0 B".
std::wstring FormatMemorySize(ULONGLONG bytes);

// The flat JSON object of text values that carries a host's asset information. Setting a name again replaces its
// value.
class CAssetInfoJsonBuilder {
public:
    void AddOsInfo(const OsInfo& os);
    void AddProcessors(const std::vector<ProcessorInfo>& processors);
    // Adds the first board's keys; none when the list is empty.
    void AddBaseBoards(const std::vector<BaseBoardInfo>& boards);
    void SetString(const std::wstring& name, const std::wstring& value);

    // The compact JSON text, members in ascending order of their names. Non-ASCII text is carried as such (UTF-16
    // made from the serializer's UTF-8), never through a code page.
    HRESULT Serialize(std::wstring& json) const;

private:
    std::map<std::string, std::string> m_members;   // UTF-8
};
