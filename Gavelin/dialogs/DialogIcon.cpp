/*
 * Loads an icon from the executable at 32 px scaled by the screen DPI (MulDiv(144, 32, 96) = 48 at
 * 144 dpi) and sets it on a static; the returned ScopedIcon owns it.
 */
#include "DialogIcon.h"

#include "ui/DpiInfo.h"
#include "ui/OemResources.h"


ScopedIcon SetDialogIcon(HWND dialog, int staticId, UINT iconId)
{
    const DpiInfo& dpi = GetDpiInfo();
    HICON icon = LoadScaledIcon(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), MulDiv(dpi.DpiX, 32, 96),
                                MulDiv(dpi.DpiY, 32, 96));
    if (!icon) return ScopedIcon();
    SendDlgItemMessageW(dialog, staticId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    return ScopedIcon(icon);
}
