/*
 * Carries out the Install switch. It finds the key code after '/Key', enciphers it under this
 * computer's name, and writes it to the Settings key. Before the value is written, the key's
 * access list is replaced.
 */
#include "KeyCodeInstaller.h"

#include "GVAgentSvrConfig.h"
#include "KeyCodeCipher.h"

#include "base/RegKeyEx.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

// Full control for SYSTEM and the Administrators, nothing inherited from the parent key.
constexpr const wchar_t* kSettingsKeySecurity = L"D:P(A;OICI;KA;;;SY)(A;OICI;KA;;;BA)";

bool RestrictToAdministrators(HKEY key)
{
    ScopedLocalMemory descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSettingsKeySecurity, SDDL_REVISION_1,
                                                              descriptor.Receive(), nullptr)) {
        return false;
    }
    return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.Get()) == ERROR_SUCCESS;
}

} // namespace

HRESULT FindKeyCodeArgument(const std::vector<std::wstring>& arguments, std::wstring& keyCode)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (!EqualsIgnoreAsciiCase(arguments[i], L"/Key")) continue;
        // When '/Key' is the last argument, the result is an error and not an empty key code, so a
        // forgotten value never stores the empty key code.
        if (i + 1 >= arguments.size()) return E_FAIL;
        keyCode = arguments[i + 1];
        return S_OK;
    }
    // Without any '/Key', the empty key code is what gets stored.
    keyCode.clear();
    return S_OK;
}

HRESULT StoreKeyCode(const std::wstring& keyCode, const std::wstring& computerName)
{
    std::wstring stored;
    // Longer key codes are cut at kMaxKeyCodeChars: a 200-character code is stored as its first
    // 128 characters.
    if (FAILED(EncipherKeyCode(computerName, keyCode.substr(0, kMaxKeyCodeChars), stored))) return E_FAIL;
    CRegKeyEx settings;
    // The key is made by the setup, not here: a missing key means the agent is not installed.
    if (settings.Open(HKEY_LOCAL_MACHINE, kAgentSettingsKey,
                      KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE | WRITE_DAC) != ERROR_SUCCESS) {
        return E_FAIL;
    }
    // The access list is tightened before the value is written, so the enciphered key code never
    // sits under the old access list; if tightening fails, nothing is written.
    if (!RestrictToAdministrators(settings.Get())) return E_FAIL;
    if (settings.SetString(L"Key", stored) != ERROR_SUCCESS) return E_FAIL;
    return S_OK;
}

HRESULT InstallKeyCode(const std::vector<std::wstring>& arguments)
{
    std::wstring keyCode;
    if (FAILED(FindKeyCodeArgument(arguments, keyCode))) return E_FAIL;
    std::wstring computerName;
    if (FAILED(GetComputerNameText(computerName))) return E_FAIL;
    return StoreKeyCode(keyCode, computerName);
}
