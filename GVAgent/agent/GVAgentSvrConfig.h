#pragma once
#include <windows.h>

#include <string>

// Registry of the agent (HKLM).
constexpr const wchar_t* kAgentRegistryKey = L"SOFTWARE\\Tanwick\\Gavelin Agent";
constexpr const wchar_t* kAgentSettingsKey = L"SOFTWARE\\Tanwick\\Gavelin Agent\\Settings";
constexpr USHORT kAgentDefaultPort = 8147;

enum class KeyCodeState {
    None,            // no key code stored (no value, or an empty one): the empty key code is the key code
    Deciphered,      // the stored key code was read
    Undecipherable,  // one is stored but cannot be read (computer renamed, value damaged): refuse every request
};

// The agent's settings: one object per process, read on first use and never changed afterwards.
class CGVAgentSvrConfig {
public:
    std::wstring Key;               // the deciphered key code
    KeyCodeState KeyState = KeyCodeState::None;
    DWORD LogLevel = 3;
    std::wstring BindAddress;       // empty: any address
    std::wstring LogFile;           // empty: no log file
    DWORD Port = kAgentDefaultPort; // the low 16 bits are the TCP port

    // Reads the Settings key with the stored key code deciphered under `computerName`. Whatever cannot be read keeps
    // its default; the other values are read only when a stored key code was deciphered.
    static CGVAgentSvrConfig Load(const std::wstring& computerName);
    // The same under this computer's name.
    static CGVAgentSvrConfig Load();
    // The process's settings.
    static const CGVAgentSvrConfig& Instance();

    bool KeyCodeUsable() const { return KeyState != KeyCodeState::Undecipherable; }
    USHORT TcpPort() const { return static_cast<USHORT>(Port & 0xFFFF); }
};
