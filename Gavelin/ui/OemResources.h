#pragma once
#include <windows.h>

// The OEM resource library (loaded as a data file by the application) answers first for strings and pictures; the
// program's own resources answer for what it lacks.
void SetOemResourceModule(HMODULE module);
HMODULE GetOemResourceModule();

// An icon of a module (null: the system's icons) at a size, scaled down from the best image, as comctl32's
// LoadIconWithScaleDown does; the caller destroys it. Null when it does not load.
HICON LoadScaledIcon(HINSTANCE module, LPCWSTR name, int cx, int cy);

// A bitmap resource, the OEM library's when it has one of that id. Null when neither has it.
HBITMAP LoadOemFirstBitmap(UINT id);
// An icon at a size, scaled down from the best image (LoadIconWithScaleDown); null when none loads.
HICON LoadOemFirstIcon(UINT id, int cx, int cy);
