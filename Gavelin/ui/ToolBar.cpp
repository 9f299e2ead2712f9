#include "ToolBar.h"

#include <commctrl.h>

bool CToolBar::Create(HWND parent, DWORD style, UINT id)
{
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", style | WS_CHILD | TBSTYLE_TOOLTIPS | CCS_NODIVIDER,
                               0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
    if (!bar) return false;
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (!SubclassControl(bar)) {
        ::DestroyWindow(bar);
        return false;
    }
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
            button.iBitmap = i < images.size() ? images[i] : image;
            ++image;
            button.idCommand = static_cast<int>(command);
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = static_cast<BYTE>(BTNS_BUTTON | extraStyle);
        }
        buttons.push_back(button);
    }
    SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(m_hWnd, TB_AUTOSIZE, 0, 0);
}

void CToolBar::OnUpdateCmdUI(const CommandRoute& route)
{
    UpdateToolBarCommandUI(m_hWnd, route);
}

SIZE CToolBar::CalcFixedLayout(BOOL, BOOL)
{
    SIZE size = {};
    SendMessageW(m_hWnd, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}
