#pragma once
#include "CmdUI.h"

#include <initializer_list>
#include <vector>

// How a checked command shows: a tick, or a bullet for one choice of several.
enum class CheckMark { Tick, Radio };

// A range of command ids that one line of a table handles, both ends included.
struct CommandRange {
    UINT First;
    UINT Last;
};

// A command target's commands, one line each: an id or a range of ids, the handler, and optionally the rule that
// enables the command and the rule that checks it. Routing (OnCommand), update-UI (OnUpdateCommandUI) and whether the
// target runs a command (HasCommand) all read the same line: adding a command is adding its line. A line without
// rules says nothing about the element's state, and the route keeps a command that some target runs enabled.
// Lines are looked at in order: a line for one id goes before a range that holds it.
template <class Target>
class CCommandTable : public CCommandTableBase {
public:
    using Handler = void (Target::*)(UINT id);
    using Rule = bool (Target::*)(UINT id) const;

    struct Command {
        Command(UINT id, Handler run, Rule enabled = nullptr, Rule checked = nullptr, CheckMark mark = CheckMark::Tick)
            : First(id), Last(id), Run(run), Enabled(enabled), Checked(checked), Mark(mark)
        {
        }
        Command(CommandRange range, Handler run, Rule enabled = nullptr, Rule checked = nullptr,
                CheckMark mark = CheckMark::Tick)
            : First(range.First), Last(range.Last), Run(run), Enabled(enabled), Checked(checked), Mark(mark)
        {
        }
        UINT First;
        UINT Last;
        Handler Run;
        Rule Enabled;
        Rule Checked;
        CheckMark Mark;
    };

    CCommandTable(std::initializer_list<Command> commands) : m_commands(commands) {}

    bool Run(CCmdTarget& target, UINT id) const override
    {
        const Command* command = Find(id);
        if (!command) return false;
        (static_cast<Target&>(target).*command->Run)(id);
        return true;
    }

    bool Update(CCmdTarget& target, CCmdUI& ui) const override
    {
        const Command* command = Find(ui.m_nID);
        if (!command || (!command->Enabled && !command->Checked)) return false;
        const Target& self = static_cast<const Target&>(target);
        ui.Enable(command->Enabled ? (self.*command->Enabled)(ui.m_nID) : true);
        if (command->Checked) {
            const bool on = (self.*command->Checked)(ui.m_nID);
            if (command->Mark == CheckMark::Radio) {
                ui.SetRadio(on);
            } else {
                ui.SetCheck(on ? 1 : 0);
            }
        }
        return true;
    }

    bool Has(UINT id) const override { return Find(id) != nullptr; }

    std::vector<std::pair<UINT, UINT>> GetRuledRanges() const override
    {
        std::vector<std::pair<UINT, UINT>> ranges;
        for (const Command& command : m_commands) {
            if (command.Enabled) ranges.emplace_back(command.First, command.Last);
        }
        return ranges;
    }

private:
    const Command* Find(UINT id) const
    {
        for (const Command& command : m_commands) {
            if (id >= command.First && id <= command.Last) return &command;
        }
        return nullptr;
    }

    std::vector<Command> m_commands;
};
