/*
 * Tests RouteCommand, RouteCommandUI and UpdateMenuCommandUI with CCmdTarget subclasses that
 * answer fixed id lists. Target runs ids in runs or plain, updates ids in updates, and reports
 * only plain ids through HasCommand. It records what reached it in ran and updated, so each case
 * shows which member of a CommandRoute answered. MenuTarget updates the items of a real popup menu
 * with a check, a radio mark, new text and a runnable item without an update handler.
 */
#include "testing/RecordingCmdUI.h"
#include "ui/CmdUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A target that runs and updates a fixed set of commands and records what reached it.
class Target : public CCmdTarget {
public:
    Target(std::string name, std::vector<UINT> runs, std::vector<UINT> updates, std::vector<UINT> plain = {})
        : name(std::move(name)), runs(std::move(runs)), updates(std::move(updates)), plain(std::move(plain))
    {
    }
    bool OnCommand(UINT id) override
    {
        // plain ids run like runs ids; unlike them, HasCommand also reports them.
        if (!Has(runs, id) && !Has(plain, id)) return false;
        ran.push_back(id);
        return true;
    }
    bool OnUpdateCommandUI(CCmdUI& ui) override
    {
        if (!Has(updates, ui.m_nID)) return false;
        // Enables even ids only: id 2 gives enabled 1 and id 3 gives 0; both are checked.
        ui.Enable(ui.m_nID % 2 == 0);
        ui.SetCheck(1);
        updated.push_back(ui.m_nID);
        return true;
    }
    bool HasCommand(UINT id) const override { return Has(plain, id); }

    std::string name;
    std::vector<UINT> runs, updates, plain, ran, updated;

private:
    static bool Has(const std::vector<UINT>& list, UINT id)
    {
        for (UINT x : list) {
            if (x == id) return true;
        }
        return false;
    }
};

}  // namespace

TEST(CommandRouting, TheFirstTargetOnTheRouteThatHandlesACommandRunsIt)
{
    Target frame("frame", {10}, {}), view("view", {10, 20}, {}), document("document", {30}, {}),
        app("app", {20, 30, 40}, {});
    // The null in mid-route must be passed over on the way to document and app.
    CommandRoute route{&frame, &view, nullptr, &document, &app};
    const struct {
        UINT id;
        const Target* runner;
    } cases[] = {{10, &frame}, {20, &view}, {30, &document}, {40, &app}, {50, nullptr}};
    for (const auto& c : cases) {
        // Clearing first makes each case count only its own run.
        for (Target* t : {&frame, &view, &document, &app}) t->ran.clear();
        EXPECT_EQ(c.runner != nullptr, RouteCommand(route, c.id)) << c.id;
        for (Target* t : {&frame, &view, &document, &app}) {
            // Exactly the expected target records the id once; every other target records nothing.
            EXPECT_EQ(t == c.runner ? 1u : 0u, t->ran.size()) << c.id << " " << t->name;
        }
    }
}

TEST(CommandRouting, UpdateUiAsksTheRouteAndDisablesCommandsNobodyRuns)
{
    // The view's plain id 7 has no update handler, but HasCommand says it runs.
    Target view("view", {}, {2, 3}, {7}), app("app", {}, {3, 4});
    CommandRoute route{&view, &app};
    const struct {
        UINT id;
        bool disableIfNoHandler;
        bool handled;
        int enabled;
        int checked;
    } cases[] = {
        {2, true, true, 1, 1},     // the view's handler: even ids enabled
        {3, true, true, 0, 1},     // both could answer; the view is asked first
        {4, true, true, 1, 1},     // only the application answers
        {7, true, false, 1, -1},   // run without an update handler: stays enabled
        {9, true, false, 0, -1},   // nobody runs it: a menu item or button is greyed
        {9, false, false, -1, -1}, // a bar or a pane is left alone
    };
    for (const auto& c : cases) {
        view.updated.clear();
        app.updated.clear();
        // A field left at -1 in the expectations was never set by anyone.
        RecordingCmdUI ui(c.id);
        EXPECT_EQ(c.handled, RouteCommandUI(route, ui, c.disableIfNoHandler)) << c.id;
        EXPECT_EQ(c.enabled, ui.enabled) << c.id;
        EXPECT_EQ(c.checked, ui.checked) << c.id;
        // The route stops at the first target that answers, so at most one records an update.
        EXPECT_LE(view.updated.size() + app.updated.size(), 1u) << c.id;
    }
}

namespace {

class MenuTarget : public CCmdTarget {
public:
    bool OnUpdateCommandUI(CCmdUI& ui) override
    {
        switch (ui.m_nID) {
        case 100:
            ui.Enable(true);
            ui.SetCheck(1);
            return true;
        case 103:
            ui.Enable(true);
            ui.SetRadio(true);
            return true;
        case 104:
            ui.Enable(true);
            ui.SetText(L"新しい名前(&N)");
            return true;
        default:
            return false;
        }
    }
    // 102 can run but has no update handler, so the route leaves it enabled. Nobody runs 101.
    bool HasCommand(UINT id) const override { return id == 102; }
};

std::wstring MenuText(HMENU menu, UINT id)
{
    wchar_t text[64] = {};
    GetMenuStringW(menu, id, text, 64, MF_BYCOMMAND);
    return text;
}

}  // namespace

TEST(CommandRouting, UpdatesEveryCommandItemOfAPopupMenu)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 100, L"A");
    AppendMenuW(menu, MF_STRING, 101, L"B");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 102, L"C");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 103, L"D");
    AppendMenuW(menu, MF_STRING, 104, L"E");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Sub");
    MenuTarget target;
    // Only the command items 100 to 104 are updated; the separator and the submenu are not
    // commands.
    UpdateMenuCommandUI(menu, CommandRoute{&target});

    // 100 started greyed. Its handler enabled and checked it, so only MF_CHECKED is left.
    EXPECT_EQ(MF_CHECKED, GetMenuState(menu, 100, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED));
    // Nobody handles or runs 101, so it is greyed.
    EXPECT_EQ(static_cast<UINT>(MF_GRAYED), GetMenuState(menu, 101, MF_BYCOMMAND) & MF_GRAYED);
    // 102 started greyed, but HasCommand makes it enabled.
    EXPECT_EQ(0u, GetMenuState(menu, 102, MF_BYCOMMAND) & MF_GRAYED);
    MENUITEMINFOW info = {sizeof(info)};
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 103, FALSE, &info));
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    EXPECT_TRUE(info.fState & MFS_CHECKED);
    EXPECT_EQ(L"新しい名前(&N)", MenuText(menu, 104));
    // The submenu item keeps its state: it is no command.
    EXPECT_EQ(0u, GetMenuState(menu, 6, MF_BYPOSITION) & MF_GRAYED);
    // DestroyMenu also destroys the submenu attached to it.
    DestroyMenu(menu);
}
