#pragma once
#include "ui/SizingControlBar.h"

// The folder bar's frame: a caption strip with the window text and a close box (the Marlett close glyph) that
// hides the bar. The tree bar derives from it.
class CShellStyleSideToolBar : public CSizingControlBar {
public:
    CShellStyleSideToolBar();

    // The close box in window coordinates.
    RECT GetCloseBoxRect() const { return m_closeBox; }
    bool IsCloseBoxPressed() const { return m_pressed; }
    bool IsCloseBoxHot() const { return m_hot; }

    void OnUpdateCmdUI(const CommandRoute& route) override;

    // The close box's flags for a cursor position (window coordinates) and button state; answers whether they
    // changed.
    bool UpdateCloseBoxState(POINT cursor, bool leftButtonDown);

protected:
    bool HasGripper() const override;
    void NcCalcClient(RECT& rect, UINT dockBarId) override;
    void NcPaintGripper(HDC dc, const RECT& clientRect) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintCloseBox(HDC dc);

    int m_captionHeight;
    RECT m_closeBox = {};
    bool m_pressed = false;
    bool m_hot = false;
};
