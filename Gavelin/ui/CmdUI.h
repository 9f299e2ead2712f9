#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// The state of one command's user-interface element (a menu item, a toolbar button, a status pane, a bar), asked of
// the command targets while the program is idle or a menu opens. Each kind of element overrides what it can show.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    virtual void SetText(const std::wstring& text);

    UINT m_nID = 0;
    // Set by Enable: a handler spoke about the element.
    bool m_enableChanged = false;
};

class CCmdTarget;

// What routing and update-UI ask of a target's command table (CommandTable.h).
class CCommandTableBase {
public:
    virtual ~CCommandTableBase() = default;
    virtual bool Run(CCmdTarget& target, UINT id) const = 0;
    virtual bool Update(CCmdTarget& target, CCmdUI& ui) const = 0;
    virtual bool Has(UINT id) const = 0;
    // The ids (first and last of each line) whose element state an enable rule decides.
    virtual std::vector<std::pair<UINT, UINT>> GetRuledRanges() const = 0;
};

// A command target: a frame, a view, a document, the application. Each answers TRUE for the commands it handles.
// A target lists its commands in its command table; the three operations below read it.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    virtual bool OnCommand(UINT id);
    // TRUE when this target handles the command; it then sets the element's state.
    virtual bool OnUpdateCommandUI(CCmdUI& ui);
    // TRUE for commands this target runs without an update handler of its own (they stay enabled).
    virtual bool HasCommand(UINT id) const;
    // The commands of this target that an enable rule may disable, as ranges of ids: each must be offered somewhere
    // (a menu, a toolbar button, a key), or a user never meets what the rule allows.
    std::vector<std::pair<UINT, UINT>> GetRuledCommands() const;

protected:
    // The target's commands; null for a target without any. A static object of the target's class.
    virtual const CCommandTableBase* GetCommandTable() const { return nullptr; }
};

// Routing order: frame, active view, document, application; null entries are skipped.
using CommandRoute = std::vector<CCmdTarget*>;

// The first target that handles the command runs it; FALSE when none does.
bool RouteCommand(const CommandRoute& route, UINT id);
// Asks the route for the element's state. An element that no target speaks about is disabled when
// disableIfNoHandler is set (menu items and toolbar buttons), and left alone otherwise (bars, panes).
bool RouteCommandUI(const CommandRoute& route, CCmdUI& ui, bool disableIfNoHandler);

// A menu item by position.
class CMenuCmdUI : public CCmdUI {
public:
    CMenuCmdUI(HMENU menu, UINT index, UINT id) : CCmdUI(id), m_menu(menu), m_index(index) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetRadio(bool on = true) override;
    void SetText(const std::wstring& text) override;

private:
    HMENU m_menu;
    UINT m_index;
};

// Updates every command item of a menu (a popup about to open); submenus and separators are left alone.
void UpdateMenuCommandUI(HMENU menu, const CommandRoute& route);

// A toolbar button by command id.
class CToolBarCmdUI : public CCmdUI {
public:
    CToolBarCmdUI(HWND toolbar, UINT id) : CCmdUI(id), m_toolbar(toolbar) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetRadio(bool on = true) override { SetCheck(on ? 1 : 0); }
    void SetText(const std::wstring&) override {}

private:
    HWND m_toolbar;
};

// Updates every button of a toolbar that carries a command.
void UpdateToolBarCommandUI(HWND toolbar, const CommandRoute& route);

// A status bar pane by index: text only.
class CStatusPaneCmdUI : public CCmdUI {
public:
    CStatusPaneCmdUI(HWND statusBar, UINT index, UINT id) : CCmdUI(id), m_statusBar(statusBar), m_index(index) {}
    void Enable(bool on = true) override;
    void SetCheck(int) override {}
    void SetRadio(bool) override {}
    void SetText(const std::wstring& text) override;

private:
    HWND m_statusBar;
    UINT m_index;
};
