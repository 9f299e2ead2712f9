/*
 * Computes the rectangles of the bars and the view without touching any window: two passes over
 * the slots shrink a free rectangle that starts as the client area.
 */
#include "FrameLayout.h"

#include <algorithm>

FrameLayoutResult LayoutFrame(const RECT& client, const std::vector<BarSlot>& slots)
{
    FrameLayoutResult result;
    // One rectangle per slot, so index i matches the same slot in both passes and in the caller.
    result.bars.resize(slots.size());
    RECT free = client;
    // Top and bottom bars first: side bars stand between them.
    for (size_t i = 0; i < slots.size(); ++i) {
        const BarSlot& slot = slots[i];
        // The extent is clamped to what is left: in a client area 100 high, a top bar of 30 and
        // then a bottom bar of 80 leave the bottom bar 70 and the view 0.
        int extent = std::max(0, std::min(slot.extent, static_cast<int>(free.bottom - free.top)));
        if (slot.side == BarSide::Top) {
            result.bars[i] = {free.left, free.top, free.right, free.top + extent};
            free.top += extent;
        } else if (slot.side == BarSide::Bottom) {
            result.bars[i] = {free.left, free.bottom - extent, free.right, free.bottom};
            free.bottom -= extent;
        }
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        const BarSlot& slot = slots[i];
        // Side bars are clamped against the remaining width in the same way, inside the band the
        // top and bottom bars left.
        int extent = std::max(0, std::min(slot.extent, static_cast<int>(free.right - free.left)));
        if (slot.side == BarSide::Left) {
            result.bars[i] = {free.left, free.top, free.left + extent, free.bottom};
            free.left += extent;
        } else if (slot.side == BarSide::Right) {
            result.bars[i] = {free.right - extent, free.top, free.right, free.bottom};
            free.right -= extent;
        }
    }
    result.view = free;
    return result;
}
