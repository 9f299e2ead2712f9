#include "OemResources.h"

#include "base/ResourceString.h"

#include <commctrl.h>

namespace {

HMODULE g_oem = nullptr;

}  // namespace

void SetOemResourceModule(HMODULE module)
{
    if (g_oem) RemoveResourceModule(g_oem);
    g_oem = module;
    if (module) AddResourceModule(module);
}

HMODULE GetOemResourceModule()
{
    return g_oem;
}

HBITMAP LoadOemFirstBitmap(UINT id)
{
    // A library loaded as a data file has a tagged handle that LoadImage cannot read bitmaps from in every system;
    // FindResource first keeps a missing bitmap from costing a failed load.
    if (g_oem && FindResourceW(g_oem, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_BITMAP))) {
        HANDLE image = LoadImageW(g_oem, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        if (image) return static_cast<HBITMAP>(image);
    }
    return static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HICON LoadOemFirstIcon(UINT id, int cx, int cy)
{
    HICON icon = nullptr;
    if (g_oem && FindResourceW(g_oem, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON)) &&
        SUCCEEDED(LoadIconWithScaleDown(g_oem, MAKEINTRESOURCEW(id), cx, cy, &icon))) {
        return icon;
    }
    if (FAILED(LoadIconWithScaleDown(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), cx, cy, &icon))) return nullptr;
    return icon;
}
