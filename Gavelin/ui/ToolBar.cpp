/*
 * Wraps comctl32's toolbar as a control bar. Create makes the control with tooltips, and
 * SetButtons appends a row of buttons. OnUpdateCmdUI hands command-UI updates to
 * UpdateToolBarCommandUI, and CalcFixedLayout reports the size the buttons need.
 */
#include "ToolBar.h"

#include <commctrl.h>

bool CToolBar::Create(HWND parent, DWORD style, UINT id)
{
    if (!CreateControl(TOOLBARCLASSNAMEW, style | WS_CHILD | TBSTYLE_TOOLTIPS | CCS_NODIVIDER, {}, parent, id)) {
        return false;
    }
    // The button structure size is sent once, before any TB_ADDBUTTONSW.
    SendMessageW(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return true;
}

void CToolBar::SetButtons(const std::vector<UINT>& commands, const std::vector<int>& images, BYTE extraStyle)
{
    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        UINT command = commands[i];
        TBBUTTON button = {};
        if (command == 0) {
            button.fsStyle = BTNS_SEP;
        } else {
            // The running counter skips separators. For commands {10, 0, 11} with no images, 10
            // gets image 0 and 11 gets image 1. A given images list is indexed by position,
            // separators included.
            button.iBitmap = i < images.size() ? images[i] : image;
            ++image;
            button.idCommand = static_cast<int>(command);
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = static_cast<BYTE>(BTNS_BUTTON | extraStyle);
        }
        buttons.push_back(button);
    }
    SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    // After the buttons are added, the toolbar resizes itself to fit them.
    SendMessageW(m_hWnd, TB_AUTOSIZE, 0, 0);
}

void CToolBar::OnUpdateCmdUI(const CommandRoute& route)
{
    UpdateToolBarCommandUI(m_hWnd, route);
}

SIZE CToolBar::CalcFixedLayout(BOOL, BOOL)
{
    SIZE size = {};
    // The toolbar fills in its size, and that size is returned unchanged.
    SendMessageW(m_hWnd, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}
