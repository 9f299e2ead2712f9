/*
 * Checks that DrawGlyphBox draws a flat, raised or sunken edge to match its state and puts the
 * symbol inside in the button text colour. Each case gets a fresh Canvas, a 32-bit top-down DIB
 * section filled with the button face colour and selected into a memory DC. The test draws on it
 * and then reads pixels straight from the section's memory. Edge pixels are compared with the
 * system colours the state picks. Pixels inside the edge only need to contain some text-coloured
 * pixel.
 */
#include "ui/GlyphBox.h"
#include "ui/ScopedGdi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Width and height of the picture and the box drawn on it, in pixels.
constexpr int kSize = 20;

using ScopedMemoryDc = ScopedObject<NullHandleTraits<HDC, DeleteDC>>;

// A top-down 32-bit picture of kSize by kSize, its pixels at bits.
HBITMAP CreatePicture(DWORD*& bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kSize;
    // A negative height makes the DIB top-down, so row y starts at m_bits[y * kSize].
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
}

// The picture in the button face colour, selected into a memory device context to draw the box on.
class Canvas {
public:
    Canvas()
    {
        const RECT all = {0, 0, kSize, kSize};
        ScopedBrush face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
        FillRect(m_dc.Get(), &all, face.Get());
    }

    bool IsReady() const { return m_bitmap.Get() && m_dc.Get() && m_bits; }
    HDC Dc() const { return m_dc.Get(); }
    COLORREF At(int x, int y) const
    {
        // GDI may batch drawing calls, so the queue is flushed before the section's memory is
        // read.
        GdiFlush();
        const DWORD pixel = m_bits[y * kSize + x];  // 0x00RRGGBB
        return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
    }
    // The pixels of a colour strictly inside the edge.
    int CountInside(COLORREF colour) const
    {
        int count = 0;
        // Starting at 1 and stopping at kSize - 2 skips the one-pixel edge ring, so edge colours
        // never count as symbol pixels.
        for (int y = 1; y < kSize - 1; ++y) {
            for (int x = 1; x < kSize - 1; ++x) count += At(x, y) == colour;
        }
        return count;
    }

private:
    DWORD* m_bits = nullptr;
    // m_bits is declared first and is set by CreatePicture here. Members are destroyed in reverse
    // order, so the bitmap is deselected before the DC and the bitmap are deleted.
    ScopedBitmap m_bitmap{CreatePicture(m_bits)};
    ScopedMemoryDc m_dc{CreateCompatibleDC(nullptr)};
    ScopedSelect m_selected{m_dc.Get(), m_bitmap.Get()};
};

}  // namespace

TEST(GlyphBox, TheEdgeFollowsTheStateAndTheSymbolIsDrawnInside)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   dark = GetSysColor(COLOR_BTNSHADOW), text = GetSysColor(COLOR_BTNTEXT);
    // If the two colours matched, the raised and sunken cases could not be told apart.
    ASSERT_NE(light, dark);
    const struct {
        const char* name;
        GlyphBoxState state;
        COLORREF topLeft, bottomRight;
    } cases[] = {
        {"at rest: no edge", GlyphBoxState::Flat, face, face},
        {"under the cursor: raised", GlyphBoxState::Hot, light, dark},
        {"pressed: sunken", GlyphBoxState::Pressed, dark, light},
    };
    const RECT box = {0, 0, kSize, kSize};
    for (const auto& c : cases) {
        for (wchar_t glyph : {L'r', L'0'}) {
            // Both glyphs are ASCII, so narrowing to char keeps the trace readable.
            SCOPED_TRACE(std::string(c.name) + ", glyph " + static_cast<char>(glyph));
            Canvas canvas;
            ASSERT_TRUE(canvas.IsReady());
            DrawGlyphBox(canvas.Dc(), box, glyph, c.state);
            // Each side is sampled at a corner and at its middle. For Flat both expectations are
            // the face colour, the colour the canvas was filled with.
            EXPECT_EQ(c.topLeft, canvas.At(0, 0));
            EXPECT_EQ(c.topLeft, canvas.At(kSize / 2, 0));
            EXPECT_EQ(c.topLeft, canvas.At(0, kSize / 2));
            EXPECT_EQ(c.bottomRight, canvas.At(kSize - 1, kSize - 1));
            EXPECT_EQ(c.bottomRight, canvas.At(kSize / 2, kSize - 1));
            EXPECT_EQ(c.bottomRight, canvas.At(kSize - 1, kSize / 2));
            EXPECT_GT(canvas.CountInside(text), 0);
        }
    }
}
