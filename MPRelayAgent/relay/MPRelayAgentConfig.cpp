/*
 * Builds the relay's settings on a default-initialized object, overwritten from the HKLM Settings
 * key, and keeps one copy for the whole process.
 */
#include "MPRelayAgentConfig.h"

#include "service/ServiceSettings.h"

CMPRelayAgentConfig CMPRelayAgentConfig::Load()
{
    CMPRelayAgentConfig config;
    CRegKeyEx settings;
    // A key that is missing or cannot be opened is not an error: every default comes back
    // unchanged.
    if (settings.Open(HKEY_LOCAL_MACHINE, kRelaySettingsKey, KEY_READ) != ERROR_SUCCESS) return config;
    ReadSettingDWORD(settings, L"LogLevel", config.LogLevel);
    ReadSettingString(settings, L"BindAddress", config.BindAddress);
    ReadSettingString(settings, L"LogFile", config.LogFile);
    ReadSettingDWORD(settings, L"Port", config.Port);
    ReadSettingDWORD(settings, L"MagicPacketPort", config.MagicPacketPort);
    ReadSettingString(settings, L"BroadcastAddress", config.BroadcastAddress);
    return config;
}

const CMPRelayAgentConfig& CMPRelayAgentConfig::Instance()
{
    // This function-local static is built once, on the first call, and its initialization is
    // thread-safe; later registry changes are not seen.
    static const CMPRelayAgentConfig config = Load();
    return config;
}
