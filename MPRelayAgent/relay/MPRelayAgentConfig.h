#pragma once
#include <windows.h>

#include <string>

// Registry of the relay service (HKLM).
constexpr const wchar_t* kRelaySettingsKey = L"SOFTWARE\\Tanwick\\Varud Ozurer Uvave Rodur\\Settings";
constexpr USHORT kRelayDefaultPort = 8109;
constexpr USHORT kRelayDefaultMagicPacketPort = 8019;

// The relay's settings: one object per process, read on first use and never changed afterwards.
class CMPRelayAgentConfig {
public:
    DWORD LogLevel = 3;
    std::wstring BindAddress;                          // empty: any address
    std::wstring LogFile;                              // empty: no log file
    DWORD Port = kRelayDefaultPort;                    // TCP port of the relay (low 16 bits)
    DWORD MagicPacketPort = kRelayDefaultMagicPacketPort;  // UDP port of the broadcast (low 16 bits)
    std::wstring BroadcastAddress = L"255.255.255.255";

    // Every value present in the Settings key; the rest keep their defaults.
    static CMPRelayAgentConfig Load();
    static const CMPRelayAgentConfig& Instance();

    USHORT TcpPort() const { return static_cast<USHORT>(Port & 0xFFFF); }
    USHORT UdpPort() const { return static_cast<USHORT>(MagicPacketPort & 0xFFFF); }
};
