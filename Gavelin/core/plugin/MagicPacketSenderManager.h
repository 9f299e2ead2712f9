#pragma once
#include "MagicPacketSender.h"
#include "PluginManager.h"

// The magic-packet sender plug-ins found in the folder "MagicPacketSender" beside the program, by PluginId.
class CMagicPacketSenderManager : public CPluginManager<CMagicPacketSender> {
public:
    static constexpr const wchar_t* kFolderName = L"MagicPacketSender";

    // Loads the plug-ins beside the running program; always S_OK (a DLL that cannot be used is simply absent).
    // What was loaded before is unloaded first.
    HRESULT LoadSenders();
    // The same below another program folder.
    HRESULT LoadSenders(const std::wstring& programFolder);
};
