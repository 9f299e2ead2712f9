#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Standard alphabet with "=" padding and a CR LF after every 76 characters (none at the end): the form in which the
// agent's key code has always been stored.
std::string EncodeBase64(const std::vector<BYTE>& bytes);
// Characters outside the alphabet (line breaks, padding, damage) are skipped; a trailing partial byte is dropped.
std::vector<BYTE> DecodeBase64(std::string_view text);
