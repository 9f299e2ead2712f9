#pragma once
#include "ControlBar.h"

#include <string>

// A bar docked at the left edge of its frame that the user widens or narrows by dragging its right edge (the
// splitter). Its non-client area holds the splitter and, for derived bars, a caption; the window text is the
// caption's text. The bar docks; it does not float.
class CSizingControlBar : public CControlBar {
public:
    bool Create(const wchar_t* title, HWND parent, SIZE defaultSize, bool hasGripper, UINT id, DWORD style);

    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    int GetWidth() const { return m_width; }
    void SetWidth(int width);

    // The splitter's width at 96 dpi.
    static constexpr int kSplitterWidth = 5;

protected:
    virtual bool HasGripper() const { return m_hasGripper; }
    // Takes the caption off the client rectangle (window coordinates); the base takes nothing.
    virtual void NcCalcClient(RECT& rect, UINT dockBarId);
    // Paints the caption; rect is the client rectangle in window coordinates.
    virtual void NcPaintGripper(HDC dc, const RECT& clientRect);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The splitter strip in window coordinates.
    RECT SplitterRect() const;

private:
    void TrackSplitter(POINT screenPoint);

    int m_width = 200;
    bool m_hasGripper = false;
    bool m_tracking = false;
    int m_trackOffset = 0;
};
