/*
 * Checks that the program's bitmap and icon resources exist at the pixel sizes each DPI needs.
 * Bitmaps are loaded through a scoped handle and measured with GetObjectW. Icons are loaded at
 * each requested size, and their colour bitmap is measured.
 */
#include "res/Resource.h"
#include "ui/OemResources.h"
#include "ui/ScopedGdi.h"

#include <gtest/gtest.h>

namespace {

// Returns {0, 0} when the bitmap fails to load or cannot be queried, so a missing resource fails
// the size expectations instead of crashing.
SIZE BitmapSize(UINT id)
{
    ScopedBitmap bitmap(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap.Get(), sizeof(info), &info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

}  // namespace

TEST(Pictures, EveryStripHasItsImagesAtTheSizeOfItsDpiSet)
{
    // Entry i of each strip's ids is the resource for dpis[i].
    const int dpis[] = {96, 120, 144, 192, 240};
    const struct {
        const char* name;
        UINT ids[5];
        int images, width, height;
    } strips[] = {
        {"toolbar", {312, 201, 192, 202, 203}, 9, 48, 47},
        {"toolbar disabled", {313, 204, 193, 205, 206}, 9, 48, 47},
        {"tree", {314, 215, 191, 216, 217}, 8, 16, 16},
        {"hosts large", {306, 211, 212, 213, 214}, 3, 32, 32},
        {"hosts small", {305, 207, 208, 209, 210}, 3, 16, 16},
        {"action states", {300, 198, 197, 199, 200}, 6, 16, 16},
        {"splash", {310, 269, 268, 270, 271}, 1, 400, 250},
    };
    for (const auto& strip : strips) {
        for (int i = 0; i < 5; ++i) {
            SIZE size = BitmapSize(strip.ids[i]);
            // Each image's width is scaled and truncated before the count multiplies it. For
            // example, toolbar at 120 dpi gives 48*120/96 = 60, times 9 = 540, and its height
            // gives 47*120/96 = 58.
            EXPECT_EQ(strip.images * (strip.width * dpis[i] / 96), size.cx) << strip.name << " " << dpis[i];
            EXPECT_EQ(strip.height * dpis[i] / 96, size.cy) << strip.name << " " << dpis[i];
        }
    }
}

TEST(Pictures, EveryIconLoadsAtEachDpisSize)
{
    for (UINT id : {IDR_MAINFRAME, IDI_NETWORK, IDI_GROUP, IDI_FOLDER, IDI_SHUTDOWN_TIMER}) {
        for (int size : {16, 32, 40, 48, 64, 80}) {
            ScopedIcon icon(LoadScaledIcon(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), size, size));
            ASSERT_TRUE(icon) << id << " " << size;
            ICONINFO info = {};
            // GetIconInfo creates a colour and a mask bitmap that the caller owns, so both are
            // deleted below.
            ASSERT_TRUE(GetIconInfo(icon.Get(), &info));
            BITMAP color = {};
            GetObjectW(info.hbmColor, sizeof(color), &color);
            EXPECT_EQ(size, color.bmWidth) << id;
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
    }
}
