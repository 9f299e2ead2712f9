#pragma once
#include <windows.h>

#include <functional>
#include <string_view>

// What an action option names as its target: a host by its store path, or groups by their letters.
enum class ConsoleTargetKind { Host, Group };

// One of the twelve action options ("/ON:host", "/OFF:group", ...).
struct ConsoleActionOption {
    const wchar_t* Text;
    DWORD Type;  // ActionType
    ConsoleTargetKind Kind;
};

// The action option an argument spells, compared without regard to case; null when it is none.
const ConsoleActionOption* FindConsoleActionOption(std::wstring_view argument);

// Bit i is set when the letter 'A'+i occurs anywhere in the text, in either case; other characters are ignored.
DWORD GroupLettersToMask(std::wstring_view text);

struct ConsoleSwitches {
    bool Silent = false;   // "/S": nothing is written
    bool Unicode = false;  // "/U": UTF-16 output
};

// Queues one target of an action option; S_OK or a failure, which stops the parse.
using QueueConsoleTarget = std::function<HRESULT(DWORD type, ConsoleTargetKind kind, const wchar_t* target)>;

// Walks every argument, the program path included. "/?" clears Silent and ends the walk with 1 (help); "/S" and "/U"
// set their switch; an action option queues the next argument as its target and skips it (an option that is the last
// argument has no target and is ignored like every other argument). A failure of the queue ends the walk and is
// returned; otherwise 0.
HRESULT ParseConsoleCommandLine(int argc, const wchar_t* const* argv, ConsoleSwitches& switches,
                                const QueueConsoleTarget& queue);
