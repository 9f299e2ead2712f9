/*
 * Tests DPI handling. SnapDpi maps a measured DPI down to one of five picture sets,
 * SplashBitmapForDpi picks a bitmap id from a snapped value, and lengths scale by the measured
 * value that SetDpiInfoForTest installs.
 */
#include "ui/DpiInfo.h"

#include <gtest/gtest.h>

// Each value snaps to the largest set not above it, and 96 is the floor: 72 rises to 96, and 168,
// which has no set of its own, falls to 144.
TEST(DpiInfo, SnapsDownToTheFivePictureSets)
{
    const struct {
        int dpi;
        int snapped;
    } cases[] = {{72, 96}, {96, 96}, {119, 96}, {120, 120}, {143, 120}, {144, 144}, {168, 144},
                 {191, 144}, {192, 192}, {239, 192}, {240, 240}, {300, 240}};
    for (const auto& c : cases) EXPECT_EQ(c.snapped, SnapDpi(c.dpi)) << c.dpi;
}

TEST(DpiInfo, ChoosesTheSplashBitmapByTheSnappedDpi)
{
    const struct {
        int dpi;
        UINT bitmap;
    } cases[] = {{96, 310}, {120, 269}, {144, 268}, {168, 268}, {192, 270}, {240, 271}, {300, 271}};
    for (const auto& c : cases) EXPECT_EQ(c.bitmap, SplashBitmapForDpi(SnapDpi(c.dpi))) << c.dpi;
    // Values that are no set at all: 310 up to 240, 271 above.
    EXPECT_EQ(310u, SplashBitmapForDpi(100));
    EXPECT_EQ(310u, SplashBitmapForDpi(240 - 1));
    EXPECT_EQ(271u, SplashBitmapForDpi(241));
}

TEST(DpiInfo, LengthsScaleByTheMeasuredDpiNotTheSnappedOne)
{
    // X and Y are set separately. X snaps to 144, but scaling uses 168 itself, so 96 * 168 / 96 =
    // 168; Y at 120 gives 4 * 120 / 96 = 5.
    SetDpiInfoForTest(168, 120);
    EXPECT_EQ(144, GetDpiInfo().SnappedDpiX);
    EXPECT_EQ(120, GetDpiInfo().SnappedDpiY);
    EXPECT_EQ(168, ScaleByDpi(96));
    EXPECT_EQ(32, ScaleByDpi(18));   // 31.5 rounds up, as MulDiv does
    EXPECT_EQ(120, ScaleByDpiY(96));
    EXPECT_EQ(5, ScaleByDpiY(4));
}

TEST(DpiInfo, MeasuresTheScreenOnce)
{
    // The test prefix runs at 96 dpi.
    const DpiInfo& info = GetDpiInfo();
    EXPECT_EQ(96, info.DpiX);
    EXPECT_EQ(96, info.DpiY);
    EXPECT_EQ(96, info.SnappedDpiX);
    SetDpiInfoForTest(144, 144);
    MeasureDpi();  // already measured: keeps the values
    EXPECT_EQ(144, GetDpiInfo().DpiX);
}
