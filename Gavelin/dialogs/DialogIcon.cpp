#include "DialogIcon.h"

#include "DpiInfo.h"

#include <commctrl.h>

ScopedIcon SetDialogIcon(HWND dialog, int staticId, UINT iconId)
{
    const DpiInfo& dpi = GetDpiInfo();
    HICON icon = nullptr;
    if (FAILED(LoadIconWithScaleDown(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), MulDiv(dpi.DpiX, 32, 96),
                                     MulDiv(dpi.DpiY, 32, 96), &icon))) {
        return ScopedIcon();
    }
    SendDlgItemMessageW(dialog, staticId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    return ScopedIcon(icon);
}
