#include "ConsoleCommandLine.h"

#include "base/Text.h"

#include <iterator>

namespace {

// ActionType values; the console runs only the power operations.
constexpr DWORD kPowerOn = 2;
constexpr DWORD kShutdown = 3;
constexpr DWORD kReboot = 4;
constexpr DWORD kLogoff = 5;
constexpr DWORD kSuspend = 6;
constexpr DWORD kHibernate = 7;

constexpr ConsoleActionOption kActionOptions[] = {
    {L"/ON:host", kPowerOn, ConsoleTargetKind::Host},
    {L"/ON:group", kPowerOn, ConsoleTargetKind::Group},
    {L"/OFF:host", kShutdown, ConsoleTargetKind::Host},
    {L"/OFF:group", kShutdown, ConsoleTargetKind::Group},
    {L"/REBOOT:host", kReboot, ConsoleTargetKind::Host},
    {L"/REBOOT:group", kReboot, ConsoleTargetKind::Group},
    {L"/LOGOFF:host", kLogoff, ConsoleTargetKind::Host},
    {L"/LOGOFF:group", kLogoff, ConsoleTargetKind::Group},
    {L"/SUSPEND:host", kSuspend, ConsoleTargetKind::Host},
    {L"/SUSPEND:group", kSuspend, ConsoleTargetKind::Group},
    {L"/HIBERNATE:host", kHibernate, ConsoleTargetKind::Host},
    {L"/HIBERNATE:group", kHibernate, ConsoleTargetKind::Group},
};

} // namespace

const ConsoleActionOption* FindConsoleActionOption(std::wstring_view argument)
{
    for (const ConsoleActionOption& option : kActionOptions) {
        if (EqualsIgnoreAsciiCase(argument, option.Text)) return &option;
    }
    return nullptr;
}

DWORD GroupLettersToMask(std::wstring_view text)
{
    DWORD mask = 0;
    for (wchar_t c : ToUpperAscii(text)) {
        if (c >= L'A' && c <= L'Z') mask |= 1u << (c - L'A');
    }
    return mask;
}

HRESULT ParseConsoleCommandLine(int argc, const wchar_t* const* argv, ConsoleSwitches& switches,
                                const QueueConsoleTarget& queue)
{
    for (int i = 0; i < argc; ++i) {
        const std::wstring_view argument = argv[i] ? argv[i] : L"";
        if (argument == L"/?") {
            switches.Silent = false;
            return 1;
        }
        if (EqualsIgnoreAsciiCase(argument, L"/S")) {
            switches.Silent = true;
            continue;
        }
        if (EqualsIgnoreAsciiCase(argument, L"/U")) {
            switches.Unicode = true;
            continue;
        }
        const ConsoleActionOption* option = FindConsoleActionOption(argument);
        if (!option || i + 1 >= argc) continue;
        ++i;
        HRESULT hr = queue(option->Type, option->Kind, argv[i] ? argv[i] : L"");
        if (FAILED(hr)) return hr;
    }
    return 0;
}
