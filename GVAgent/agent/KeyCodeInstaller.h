#pragma once
// The "Install" switch of the agent: stores the key code given after "/Key" in the agent's settings.

#include <windows.h>

#include <string>
#include <vector>

constexpr size_t kMaxKeyCodeChars = 128;

// The argument after the first "/Key" (any case); an empty key code when there is none. E_FAIL when "/Key" is the
// last argument.
HRESULT FindKeyCodeArgument(const std::vector<std::wstring>& arguments, std::wstring& keyCode);

// Enciphers the key code (its first 128 characters) for `computerName` and writes it as the value "Key" of the
// existing Settings key, which from then on only SYSTEM and the Administrators may open: the stored form can be
// deciphered by anyone who can read it. Every failure is E_FAIL, and nothing is written then.
HRESULT StoreKeyCode(const std::wstring& keyCode, const std::wstring& computerName);

// Both of the above under this computer's name.
HRESULT InstallKeyCode(const std::vector<std::wstring>& arguments);
