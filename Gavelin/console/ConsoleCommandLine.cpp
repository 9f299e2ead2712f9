/*
 * Turns command-line arguments into switch settings and queued action targets.
 * ParseConsoleCommandLine walks argv once. Each argument is checked in turn against "/?", "/S",
 * "/U" and then the option table through FindConsoleActionOption. A matched option takes the next
 * argument as its target and passes it to the caller's queue callback. Switch state lives only in
 * the caller's ConsoleSwitches.
 */
#include "ConsoleCommandLine.h"

#include "base/Text.h"
#include "engine/ActionItem.h"


namespace {

// The texts differ by more than case, so at most one entry matches any argument and the order of
// the search does not matter.
constexpr ConsoleActionOption kActionOptions[] = {
    {L"/ON:host", ActionTypePowerOn, ConsoleTargetKind::Host},
    {L"/ON:group", ActionTypePowerOn, ConsoleTargetKind::Group},
    {L"/OFF:host", ActionTypeShutdown, ConsoleTargetKind::Host},
    {L"/OFF:group", ActionTypeShutdown, ConsoleTargetKind::Group},
    {L"/REBOOT:host", ActionTypeReboot, ConsoleTargetKind::Host},
    {L"/REBOOT:group", ActionTypeReboot, ConsoleTargetKind::Group},
    {L"/LOGOFF:host", ActionTypeLogoff, ConsoleTargetKind::Host},
    {L"/LOGOFF:group", ActionTypeLogoff, ConsoleTargetKind::Group},
    {L"/SUSPEND:host", ActionTypeSuspend, ConsoleTargetKind::Host},
    {L"/SUSPEND:group", ActionTypeSuspend, ConsoleTargetKind::Group},
    {L"/HIBERNATE:host", ActionTypeHibernate, ConsoleTargetKind::Host},
    {L"/HIBERNATE:group", ActionTypeHibernate, ConsoleTargetKind::Group},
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
    // Example: "a,Cz" becomes "A,CZ" and sets bits 0, 2 and 25, giving 0x02000005; a repeated
    // letter sets the same bit again, and the shift never exceeds 25.
    for (wchar_t c : ToUpperAscii(text)) {
        if (c >= L'A' && c <= L'Z') mask |= 1u << (c - L'A');
    }
    return mask;
}

HRESULT ParseConsoleCommandLine(int argc, const wchar_t* const* argv, ConsoleSwitches& switches,
                                const QueueConsoleTarget& queue)
{
    for (int i = 0; i < argc; ++i) {
        // A null entry becomes empty, which matches nothing and is skipped.
        const std::wstring_view argument = argv[i] ? argv[i] : L"";
        if (argument == L"/?") {
            switches.Silent = false;
            // 1 is not a failure code, so callers must test for it explicitly rather than with
            // FAILED.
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
        // Unknown arguments, argv[0] among them, fall through here without error.
        if (!option || i + 1 >= argc) continue;
        // The target is consumed unparsed: "/ON:host /S" queues "/S" as a host path and leaves
        // Silent unset.
        ++i;
        HRESULT hr = queue(option->Type, option->Kind, argv[i] ? argv[i] : L"");
        if (FAILED(hr)) return hr;
    }
    return 0;
}
