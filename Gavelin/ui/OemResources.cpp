#include "OemResources.h"

#include "base/ResourceString.h"

#include <commctrl.h>

namespace {

HMODULE g_oem = nullptr;

using LoadIconWithScaleDownProc = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);

}  // namespace

HICON LoadScaledIcon(HINSTANCE module, LPCWSTR name, int cx, int cy)
{
    // mingw's import library lacks the export, so it is looked up in the comctl32 the manifest gave us.
    static LoadIconWithScaleDownProc proc = [] {
        HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
        if (!comctl) comctl = LoadLibraryW(L"comctl32.dll");
        return comctl ? reinterpret_cast<LoadIconWithScaleDownProc>(
                            reinterpret_cast<void*>(GetProcAddress(comctl, "LoadIconWithScaleDown")))
                      : nullptr;
    }();
    HICON icon = nullptr;
    if (proc) {
        if (SUCCEEDED(proc(module, name, cx, cy, &icon))) return icon;
        return nullptr;
    }
    // Without it, the nearest image of that size, as a copy of our own so that the caller's DestroyIcon is right.
    HICON shared = static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, cx, cy, LR_SHARED));
    return shared ? static_cast<HICON>(CopyImage(shared, IMAGE_ICON, cx, cy, 0)) : nullptr;
}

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
    if (g_oem && FindResourceW(g_oem, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON))) {
        if (HICON icon = LoadScaledIcon(g_oem, MAKEINTRESOURCEW(id), cx, cy)) return icon;
    }
    return LoadScaledIcon(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), cx, cy);
}
