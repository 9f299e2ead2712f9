#pragma once
#include <windows.h>

#include <string>

// Writes what a window shows (its whole window rectangle, children included) as a 24-bit BMP file. The window must be
// visible; S_OK or the failing step's code.
HRESULT CaptureWindowToBmp(HWND window, const std::wstring& path);
