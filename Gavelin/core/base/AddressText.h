#pragma once
#include <windows.h>

#include <string>

// Text forms of addresses. IPv4 addresses are host byte order, first octet in the most significant byte.

// "192.168.0.1"
std::wstring FormatIPv4Address(DWORD address);
// Through inet_addr; text that is no address gives 0xFFFFFFFF, the same as 255.255.255.255.
DWORD ParseIPv4Address(const wchar_t* text);
// "00:1B:2C:3D:4E:5F"
std::wstring FormatMacAddress(const BYTE mac[6]);
// Six hexadecimal numbers separated by colons (one digit and lower case allowed); FALSE leaves mac unchanged.
BOOL ParseMacAddress(const wchar_t* text, BYTE mac[6]);
