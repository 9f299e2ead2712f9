#pragma once
#include <windows.h>

#include "ControlBar.h"

#include <vector>

// One bar as the layout sees it: its side and its extent (height of a top or bottom bar, width of a side bar).
struct BarSlot {
    BarSide side;
    int extent;
};

struct FrameLayoutResult {
    std::vector<RECT> bars;  // one per slot, in slot order
    RECT view;
};

// Lays out a frame's client area: top bars stack downwards in order, bottom bars upwards, side bars inwards from
// their edge between the top and bottom bars; the view takes the rest. Nothing gets a negative size.
FrameLayoutResult LayoutFrame(const RECT& client, const std::vector<BarSlot>& slots);
