/*
 * Keeps one process-wide DPI record in a function-local static, filled from a screen DC on first
 * request. GetDpiInfo and both scale helpers go through MeasureDpi, so whichever runs first does
 * the measuring.
 */
#include "DpiInfo.h"

namespace {

struct DpiState {
    DpiInfo info;
    bool measured = false;
};

DpiState& State()
{
    static DpiState state;
    return state;
}

}  // namespace

int SnapDpi(int dpi)
{
    if (dpi >= 240) return 240;
    if (dpi >= 192) return 192;
    if (dpi >= 144) return 144;
    if (dpi >= 120) return 120;
    return 96;
}

void MeasureDpi()
{
    DpiState& state = State();
    if (state.measured) return;
    // The record is marked as measured before the DC is made, so a failed CreateCompatibleDC is
    // not retried and the 96 defaults stay.
    state.measured = true;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    state.info.DpiX = GetDeviceCaps(dc, LOGPIXELSX);
    state.info.DpiY = GetDeviceCaps(dc, LOGPIXELSY);
    state.info.SnappedDpiX = SnapDpi(state.info.DpiX);
    state.info.SnappedDpiY = SnapDpi(state.info.DpiY);
    DeleteDC(dc);
}

const DpiInfo& GetDpiInfo()
{
    MeasureDpi();
    return State().info;
}

void SetDpiInfoForTest(int dpiX, int dpiY)
{
    DpiState& state = State();
    state.measured = true;
    state.info = {dpiX, dpiY, SnapDpi(dpiX), SnapDpi(dpiY)};
}

int ScaleByDpi(int value)
{
    // MulDiv rounds: at 120 dpi, 10 becomes 1200/96 = 12.5, shown as 13.
    return MulDiv(GetDpiInfo().DpiX, value, 96);
}

int ScaleByDpiY(int value)
{
    return MulDiv(GetDpiInfo().DpiY, value, 96);
}

UINT SplashBitmapForDpi(int snappedDpi)
{
    switch (snappedDpi) {
    case 96: return 310;
    case 120: return 269;
    case 144: return 268;
    case 192: return 270;
    case 240: return 271;
    default: return snappedDpi > 240 ? 271 : 310;
    }
}
