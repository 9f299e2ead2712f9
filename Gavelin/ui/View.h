#pragma once
#include "CmdUI.h"
#include "Window.h"

#include <string>

class CDocument;

// A view in a frame's view area: a child window that draws its document and handles commands while active.
class CView : public CWindow, public CCmdTarget {
public:
    // Views of another window class (a list view taken over) create their own window.
    virtual bool CreateView(HWND parent, UINT id, DWORD style, CDocument* document);
    CDocument* GetDocument() const { return m_document; }
    // Called once after the frame created all views.
    virtual void OnInitialUpdate() {}
    // What the status bar shows while this view is active and the program idle (the action log's item count);
    // FALSE leaves the frame's own idle text.
    virtual bool GetStatusText(std::wstring&) const { return false; }

protected:
    virtual void OnDraw(HDC dc);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CDocument* m_document = nullptr;
};
