/*
 * Wraps a few Windows calls: registering and unregistering a window for away-mode power-setting
 * notifications, a version check, and a synthetic Shift key press. The notification functions are
 * looked up in User32 at run time rather than linked.
 */
#include "SystemInfo.h"

#include "LastError.h"
#include "Module.h"

HRESULT RegisterAwayModeNotification(HWND window, HPOWERNOTIFY* handle)
{
    using RegisterFn = HPOWERNOTIFY(WINAPI*)(HANDLE, LPCGUID, DWORD);
    CModule user32;
    HRESULT hr = user32.Load(L"User32");
    if (FAILED(hr)) return hr;
    RegisterFn registerNotification = nullptr;
    hr = user32.GetProc(L"RegisterPowerSettingNotification", &registerNotification);
    if (FAILED(hr)) return hr;
    // The flag makes the window receive the setting's changes as window messages. *handle is
    // written only when registration succeeds.
    HPOWERNOTIFY result = registerNotification(window, &kAwayModeSetting, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!result) return HResultFromLastError();
    *handle = result;
    return S_OK;
}

HRESULT UnregisterAwayModeNotification(HPOWERNOTIFY handle)
{
    using UnregisterFn = BOOL(WINAPI*)(HPOWERNOTIFY);
    CModule user32;
    HRESULT hr = user32.Load(L"User32");
    if (FAILED(hr)) return hr;
    UnregisterFn unregisterNotification = nullptr;
    hr = user32.GetProc(L"UnregisterPowerSettingNotification", &unregisterNotification);
    if (FAILED(hr)) return hr;
    if (!unregisterNotification(handle)) return HResultFromLastError();
    return S_OK;
}

BOOL IsVistaOrLater()
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return FALSE;
#pragma GCC diagnostic pop
    // Major version 6 or more counts as Vista or later. A failed query answers FALSE.
    return info.dwMajorVersion >= 6;
}

void TapShiftKey()
{
    INPUT inputs[2] = {};
    for (int i = 0; i < 2; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = VK_SHIFT;
        inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC));
        inputs[i].ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
        inputs[i].ki.dwExtraInfo = GetMessageExtraInfo();
    }
    // Both entries carry the same key and scan code, and only the second has KEYUP. The pair is
    // one press then one release, sent in a single SendInput call.
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}
