#pragma once
// The stored form of the agent's key code: DES-CBC under a key derived from the MD5 of the computer name, in Base64.
// Existing installations depend on this exact form; a stored key code can be read only on a computer of the same name.

#include <windows.h>

#include <string>

// The computer's NetBIOS name.
HRESULT GetComputerNameText(std::wstring& name);

// The key code (in the thread's ANSI code page) enciphered for that computer name, as stored Base64 text.
HRESULT EncipherKeyCode(const std::wstring& computerName, const std::wstring& keyCode, std::wstring& stored);
// The reverse; fails when the text does not decipher under that computer name.
HRESULT DecipherKeyCode(const std::wstring& computerName, const std::wstring& stored, std::wstring& keyCode);
