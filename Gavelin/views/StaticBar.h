#pragma once
#include "ui/ControlBar.h"
#include "ui/ScopedGdi.h"

#include <string>

struct DpiInfo;

// Where the caption strip paints: its box and the origin of its text, one pixel in from the box's top-left corner.
struct StaticBarPaintLayout {
    RECT Box = {};
    POINT Text = {};
};

// The caption strip under the toolbar: the text of the selected tree node, white in bold on a dark box.
class CStaticBar : public CControlBar {
public:
    bool Create(HWND parent, DWORD style, UINT id);
    // Stores the text and repaints when it differs (exact comparison); an equal text changes nothing.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }

    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(const CommandRoute& route) override;

    // The command whose update-UI the bar asks for.
    static constexpr UINT kUpdateId = 59393;
    // The box and the text of a strip whose borders are already off the client rectangle (inside), with a font
    // fontHeight pixels high.
    static StaticBarPaintLayout LayoutPaint(const RECT& inside, int fontHeight, const DpiInfo& dpi);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);

    std::wstring m_text;
    ScopedFont m_font;
    int m_fontHeight = 0;
};

// Update-UI of the caption strip: only its text.
class CStaticCmdUI : public CCmdUI {
public:
    CStaticCmdUI(CStaticBar& bar, UINT id) : CCmdUI(id), m_bar(bar) {}
    void SetText(const std::wstring& text) override { m_bar.SetText(text); }

private:
    CStaticBar& m_bar;
};
