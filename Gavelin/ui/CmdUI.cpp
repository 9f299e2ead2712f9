/*
 * Routes command IDs and UI-state queries along an ordered list of command targets, each of which
 * looks the ID up in its own command table. The resulting enable, check, radio and text changes
 * are applied to menu items, toolbar buttons and status-bar panes. UpdateMenuCommandUI and
 * UpdateToolBarCommandUI walk a control's entries and build one CCmdUI subclass per entry.
 * RouteCommandUI then offers that object to each target in turn until one table's Update handles
 * it. The base CCmdUI only records that Enable was called, and the subclass Enable overrides
 * record it too before changing their control.
 */
#include "CmdUI.h"

#include <commctrl.h>

void CCmdUI::Enable(bool)
{
    // The flag is set whatever the value; the base SetCheck, SetRadio and SetText below do
    // nothing.
    m_enableChanged = true;
}

void CCmdUI::SetCheck(int) {}
void CCmdUI::SetRadio(bool) {}
void CCmdUI::SetText(const std::wstring&) {}

bool CCmdTarget::OnCommand(UINT id)
{
    // A target without a command table handles nothing.
    const CCommandTableBase* table = GetCommandTable();
    return table && table->Run(*this, id);
}

bool CCmdTarget::OnUpdateCommandUI(CCmdUI& ui)
{
    const CCommandTableBase* table = GetCommandTable();
    return table && table->Update(*this, ui);
}

bool CCmdTarget::HasCommand(UINT id) const
{
    const CCommandTableBase* table = GetCommandTable();
    return table && table->Has(id);
}

std::vector<std::pair<UINT, UINT>> CCmdTarget::GetRuledCommands() const
{
    const CCommandTableBase* table = GetCommandTable();
    return table ? table->GetRuledRanges() : std::vector<std::pair<UINT, UINT>>();
}

bool RouteCommand(const CommandRoute& route, UINT id)
{
    // Null entries are skipped, and the first target whose table runs the ID ends the search, so
    // earlier targets take precedence.
    for (CCmdTarget* target : route) {
        if (target && target->OnCommand(id)) return true;
    }
    return false;
}

bool RouteCommandUI(const CommandRoute& route, CCmdUI& ui, bool disableIfNoHandler)
{
    for (CCmdTarget* target : route) {
        if (target && target->OnUpdateCommandUI(ui)) return true;
    }
    // Reached only when no target's update handler claimed the ID.
    if (disableIfNoHandler) {
        // A command nobody runs must not look available; one that runs without an update handler stays enabled.
        bool runnable = false;
        for (CCmdTarget* target : route) {
            if (target && target->HasCommand(ui.m_nID)) runnable = true;
        }
        ui.Enable(runnable);
    }
    return false;
}

void CMenuCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    // Menu items are addressed by the position given at construction, not by ID.
    EnableMenuItem(m_menu, m_index, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CMenuCmdUI::SetCheck(int check)
{
    // Any nonzero check, including 2, shows as a plain checkmark.
    CheckMenuItem(m_menu, m_index, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetRadio(bool on)
{
    MENUITEMINFOW info = {sizeof(info)};
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    // The current type and state are read first, so only the radio and checked bits change.
    if (!GetMenuItemInfoW(m_menu, m_index, TRUE, &info)) return;
    if (on) {
        info.fType |= MFT_RADIOCHECK;
        info.fState |= MFS_CHECKED;
    } else {
        info.fType &= ~MFT_RADIOCHECK;
        info.fState &= ~MFS_CHECKED;
    }
    SetMenuItemInfoW(m_menu, m_index, TRUE, &info);
}

void CMenuCmdUI::SetText(const std::wstring& text)
{
    MENUITEMINFOW info = {sizeof(info)};
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(m_menu, m_index, TRUE, &info);
}

void UpdateMenuCommandUI(HMENU menu, const CommandRoute& route)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info = {sizeof(info)};
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        // Submenus, separators and ID-0 entries are skipped; submenus are not recursed into, so
        // their items need their own call.
        if (info.hSubMenu || (info.fType & MFT_SEPARATOR) || info.wID == 0) continue;
        CMenuCmdUI ui(menu, static_cast<UINT>(i), info.wID);
        RouteCommandUI(route, ui, true);
    }
}

void CToolBarCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    SendMessageW(m_toolbar, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? TRUE : FALSE, 0));
}

void CToolBarCmdUI::SetCheck(int check)
{
    SendMessageW(m_toolbar, TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? TRUE : FALSE, 0));
    // A check value of 2 shows the button both checked and indeterminate, while 1 clears the
    // indeterminate state.
    SendMessageW(m_toolbar, TB_INDETERMINATE, m_nID, MAKELPARAM(check == 2 ? TRUE : FALSE, 0));
}

void UpdateToolBarCommandUI(HWND toolbar, const CommandRoute& route)
{
    int count = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        if (!SendMessageW(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button))) continue;
        // Separators and buttons with no command ID get no update.
        if ((button.fsStyle & BTNS_SEP) || button.idCommand == 0) continue;
        CToolBarCmdUI ui(toolbar, static_cast<UINT>(button.idCommand));
        RouteCommandUI(route, ui, true);
    }
}

void CStatusPaneCmdUI::Enable(bool on)
{
    // Status panes get no enabled state, so this only records the call.
    CCmdUI::Enable(on);
}

void CStatusPaneCmdUI::SetText(const std::wstring& text)
{
    SendMessageW(m_statusBar, SB_SETTEXTW, m_index, reinterpret_cast<LPARAM>(text.c_str()));
}
