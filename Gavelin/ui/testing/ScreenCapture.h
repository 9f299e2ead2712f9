#pragma once
#include <windows.h>

#include <string>

// Writes what the screen shows of a window (its whole window rectangle) as a 24-bit BMP file. The window must be
// visible and on top; S_OK or the failing step's code.
HRESULT CaptureWindowToBmp(HWND window, const std::wstring& path);
