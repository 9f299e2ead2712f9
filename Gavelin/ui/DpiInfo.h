#pragma once
#include <windows.h>

// The screen's DPI, measured once before the first window and never again. Lengths written for 96 dpi scale by the
// measured value; pictures come in five sets chosen by the snapped value.
struct DpiInfo {
    int DpiX = 96;
    int DpiY = 96;
    int SnappedDpiX = 96;
    int SnappedDpiY = 96;
};

// The process-wide record, measured on first use.
const DpiInfo& GetDpiInfo();
// Measures the screen (again only when never measured); a screen that cannot be asked leaves the values.
void MeasureDpi();
// Sets the record as if measured at these values (tests, and programs that know better).
void SetDpiInfoForTest(int dpiX, int dpiY);

// 96, 120, 144, 192 or 240: the largest set not above dpi (96 for anything below 120).
int SnapDpi(int dpi);
// MulDiv(DpiX, value, 96).
int ScaleByDpi(int value);
// MulDiv(DpiY, value, 96).
int ScaleByDpiY(int value);

// The splash bitmap for a snapped DPI: 96 -> 310, 120 -> 269, 144 -> 268, 192 -> 270, 240 -> 271; other values 310 up
// to 240 and 271 above.
UINT SplashBitmapForDpi(int snappedDpi);
