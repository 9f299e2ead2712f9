#include "testing/RecordingCmdUI.h"
#include "ui/CommandTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Something in front of the command target in the class, so that the target's part does not start the object: a
// table that took the wrong object for its target would call its handlers on the wrong bytes.
struct Padding {
    virtual ~Padding() = default;
    char bytes[24] = {};
};

// A target whose commands are one table: single ids, a range, a single id inside the range that has a line of its
// own before it, rules that enable and check, and a line without rules.
class TableTarget : public Padding, public CCmdTarget {
public:
    std::vector<UINT> ran;
    std::vector<std::string> handlers;
    bool openEnabled = true;
    int choice = 21;

protected:
    const CCommandTableBase* GetCommandTable() const override
    {
        using T = TableTarget;
        static const CCommandTable<T> table = {
            {10, &T::OnOpen, &T::IsOpenEnabled},
            {11, &T::OnPlain},
            {12, &T::OnToggle, nullptr, &T::IsToggled},
            {22, &T::OnSpecial},
            {CommandRange{20, 29}, &T::OnChoice, &T::IsChoiceEnabled, &T::IsChosen, CheckMark::Radio},
        };
        return &table;
    }

private:
    void Record(const char* handler, UINT id)
    {
        ran.push_back(id);
        handlers.push_back(handler);
    }
    void OnOpen(UINT id) { Record("open", id); }
    void OnPlain(UINT id) { Record("plain", id); }
    void OnToggle(UINT id) { Record("toggle", id); }
    void OnSpecial(UINT id) { Record("special", id); }
    void OnChoice(UINT id)
    {
        Record("choice", id);
        choice = static_cast<int>(id);
    }
    bool IsOpenEnabled(UINT) const { return openEnabled; }
    bool IsToggled(UINT) const { return true; }
    bool IsChoiceEnabled(UINT id) const { return id != 29; }
    bool IsChosen(UINT id) const { return static_cast<int>(id) == choice; }
};

}  // namespace

TEST(CommandTable, EachLineRunsItsHandlerWithTheIdAndTheFirstMatchingLineWins)
{
    TableTarget target;
    const struct {
        UINT id;
        bool runs;
        const char* handler;
    } cases[] = {
        {10, true, "open"},    {11, true, "plain"},   {12, true, "toggle"}, {20, true, "choice"},
        {22, true, "special"},  // its own line comes before the range's
        {29, true, "choice"},  {9, false, ""},        {13, false, ""},      {30, false, ""},
    };
    for (const auto& c : cases) {
        target.ran.clear();
        target.handlers.clear();
        EXPECT_EQ(c.runs, target.OnCommand(c.id)) << c.id;
        EXPECT_EQ(c.runs, target.HasCommand(c.id)) << c.id;
        if (c.runs) {
            ASSERT_EQ(1u, target.ran.size()) << c.id;
            EXPECT_EQ(c.id, target.ran[0]) << c.id;
            EXPECT_EQ(c.handler, target.handlers[0]) << c.id;
        } else {
            EXPECT_TRUE(target.ran.empty()) << c.id;
        }
    }
}

TEST(CommandTable, UpdateUiFollowsTheRulesOfTheLine)
{
    TableTarget target;
    target.choice = 24;
    const struct {
        const char* what;
        UINT id;
        bool openEnabled;
        bool answered;
        int enabled, checked, radio;
    } cases[] = {
        {"enable rule on", 10, true, true, 1, -1, -1},
        {"enable rule off", 10, false, true, 0, -1, -1},
        {"no rules: left to the route", 11, true, false, -1, -1, -1},
        {"check rule only: enabled, ticked", 12, true, true, 1, 1, -1},
        {"radio, the chosen one", 24, true, true, 1, -1, 1},
        {"radio, another one", 25, true, true, 1, -1, 0},
        {"radio, disabled by its rule", 29, true, true, 0, -1, 0},
        {"a line of its own inside the range has no rules", 22, true, false, -1, -1, -1},
        {"not in the table", 40, true, false, -1, -1, -1},
    };
    for (const auto& c : cases) {
        target.openEnabled = c.openEnabled;
        RecordingCmdUI ui(c.id);
        EXPECT_EQ(c.answered, target.OnUpdateCommandUI(ui)) << c.what;
        EXPECT_EQ(c.enabled, ui.enabled) << c.what;
        EXPECT_EQ(c.checked, ui.checked) << c.what;
        EXPECT_EQ(c.radio, ui.radio) << c.what;
    }
}

TEST(CommandTable, TheRouteKeepsACommandWithoutRulesEnabledAndGreysOneNobodyRuns)
{
    TableTarget target;
    CommandRoute route{&target};
    const struct {
        UINT id;
        int enabled;
    } cases[] = {{11, 1}, {22, 1}, {13, 0}};
    for (const auto& c : cases) {
        RecordingCmdUI ui(c.id);
        RouteCommandUI(route, ui, true);
        EXPECT_EQ(c.enabled, ui.enabled) << c.id;
    }
    // The command runs through the route as through the target itself.
    EXPECT_TRUE(RouteCommand(route, 27));
    EXPECT_EQ(27, target.choice);
}

// The lines with an enable rule, single ids and ranges alike; a line with a check rule alone, or none, is not among
// them, and a target without a table has none.
TEST(CommandTable, TheRuledCommandsAreTheLinesWithAnEnableRule)
{
    TableTarget target;
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{10, 10}, {20, 29}}), target.GetRuledCommands());
    EXPECT_TRUE(CCmdTarget().GetRuledCommands().empty());
}
