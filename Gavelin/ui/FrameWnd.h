#pragma once
#include <windows.h>

#include "CmdUI.h"
#include "ControlBar.h"
#include "MessageLoop.h"
#include "Window.h"

#include <string>
#include <vector>

class CDocument;
class CStatusBar;
class CView;

// Ids of the commands and strings the frame itself handles.
enum : UINT {
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Any -> frame, mostly posted: show the prompt of the string id in wParam in the status text; the idle prompt's id
// (IDS_AFX_IDLE_MESSAGE) shows the idle text, which is the active view's own text when it has one.
constexpr UINT WM_SETMESSAGESTRING = 0x0362;

// The main window: bars around a view area, commands routed frame -> active view -> document -> application,
// update-UI of menus (when they open), of the bars (while idle), menu and toolbar prompts in the status bar's first
// pane and toolbar tooltips from the string of the command ("prompt\ntip").
class CFrameWnd : public CWindow, public CCmdTarget, public CMessageFilter, public CIdleHandler {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    bool CreateFrame(const wchar_t* className, const wchar_t* title, DWORD style, HMENU menu, HACCEL accelerators);

    // Bars take part in the layout in the order added; commandId shows and hides the bar (0: none).
    void AddBar(CControlBar* bar, UINT commandId);
    void ShowControlBar(CControlBar* bar, bool show);
    void RecalcLayout();
    RECT GetViewArea() const { return m_viewArea; }

    // The view shown in the view area; the others are hidden. Answers the previous one. The active view has the
    // keyboard whenever the frame is given it, and takes it over from the view it replaces.
    CView* SetActiveView(CView* view);
    CView* GetActiveView() const { return m_activeView; }
    void SetDocument(CDocument* document) { m_document = document; }
    CDocument* GetDocument() const { return m_document; }
    void SetStatusBar(CStatusBar* statusBar) { m_statusBar = statusBar; }
    // The keyboard table translated in front of the views (a resource table: not destroyed by the frame).
    void SetAccelerators(HACCEL accelerators) { m_accelerators = accelerators; }

    // Frame, active view, document, application.
    CommandRoute GetCommandRoute();
    // Runs a command through the route; FALSE when nobody handled it.
    bool RouteCommand(UINT id);

    bool OnCommand(UINT id) override;
    bool OnUpdateCommandUI(CCmdUI& ui) override;
    bool PreTranslateMessage(MSG& message) override;
    void OnIdle() override;

    // The prompt and the tip of a command: the two halves of its string.
    static std::wstring CommandPrompt(UINT id);
    static std::wstring CommandTip(UINT id);

    // The status text: the first pane of the status bar (a view's own text, a menu prompt, the idle prompt).
    void SetMessageText(const std::wstring& text);
    // The status text while nothing else is shown: the active view's text (CView::GetStatusText), else the idle prompt.
    void ShowIdleText();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Gives the active view the keyboard focus unless it or a window inside it has it; false when there is no view.
    bool FocusActiveView();
    static bool HasFocusWithin(HWND window);

    struct Bar {
        CControlBar* bar;
        UINT commandId;
    };
    std::vector<Bar> m_bars;
    CView* m_activeView = nullptr;
    CDocument* m_document = nullptr;
    CStatusBar* m_statusBar = nullptr;
    HACCEL m_accelerators = nullptr;
    RECT m_viewArea = {};
    bool m_inMenu = false;
    bool m_registered = false;
};
