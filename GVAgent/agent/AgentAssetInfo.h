#pragma once
#include <windows.h>

#include <string>

// The host's asset information as the JSON text the agent sends for CMD_GET_PROPERTY: operating system, memory,
// processor and base board from WMI, the asset id, name and agent version from the agent's registry key. COM must be
// initialised on the calling thread. A failure of the operating-system part is the result; missing processor or
// base-board data only shorten the object.
HRESULT CollectAssetInfoJson(std::wstring& json);
