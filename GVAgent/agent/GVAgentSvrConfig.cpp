#include "GVAgentSvrConfig.h"

#include "KeyCodeCipher.h"

#include "service/ServiceSettings.h"

#include "base/RegKeyEx.h"

CGVAgentSvrConfig CGVAgentSvrConfig::Load(const std::wstring& computerName)
{
    CGVAgentSvrConfig config;
    CRegKeyEx settings;
    if (settings.Open(HKEY_LOCAL_MACHINE, kAgentSettingsKey, KEY_READ) != ERROR_SUCCESS) return config;

    std::wstring stored;
    LONG error = settings.QueryString(L"Key", stored);
    // Installations have always kept the defaults when no key code was stored; their clients rely on that port. An
    // empty value stores no key code either: it is the empty key code that the clients' default speaks.
    if (error == ERROR_FILE_NOT_FOUND || (error == ERROR_SUCCESS && stored.empty())) return config;
    if (error != ERROR_SUCCESS || computerName.empty() || FAILED(DecipherKeyCode(computerName, stored, config.Key))) {
        config.Key.clear();
        config.KeyState = KeyCodeState::Undecipherable;
        return config;
    }
    config.KeyState = KeyCodeState::Deciphered;
    ReadSettingDWORD(settings, L"LogLevel", config.LogLevel);
    ReadSettingString(settings, L"BindAddress", config.BindAddress);
    ReadSettingString(settings, L"LogFile", config.LogFile);
    ReadSettingDWORD(settings, L"Port", config.Port);
    return config;
}

CGVAgentSvrConfig CGVAgentSvrConfig::Load()
{
    // Without the name no stored key code can be read: an empty name makes Load refuse every request if one is stored.
    std::wstring computerName;
    if (FAILED(GetComputerNameText(computerName))) computerName.clear();
    return Load(computerName);
}

const CGVAgentSvrConfig& CGVAgentSvrConfig::Instance()
{
    // Made under the language's lock for local statics, once per process.
    static const CGVAgentSvrConfig config = Load();
    return config;
}
