/*
 * Maps the start page's "app:" links and browser status texts to main-window command ids, decides
 * which messages of the browser's document window are eaten or turned into a context menu, and
 * builds the news function's arguments. ParseAppLink strips the scheme, FindAppCommand looks the
 * rest up in the fixed table, and StatusTextCommand chains the two.
 */
#include "StartPageRules.h"

#include "config/AppConfig.h"
#include "res/Resource.h"

namespace {

constexpr wchar_t kAppScheme[] = L"app:";
// Must equal the character count of kAppScheme without its terminator, because both the comparison
// loop and the substr in ParseAppLink rely on it.
constexpr size_t kAppSchemeLength = 4;

bool StartsWithAppScheme(const std::wstring& text)
{
    if (text.size() < kAppSchemeLength) return false;
    for (size_t i = 0; i < kAppSchemeLength; ++i) {
        wchar_t c = text[i];
        // Only ASCII capitals are lowered, so "APP:" and "App:" match, while the name after the
        // colon keeps its case.
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != kAppScheme[i]) return false;
    }
    return true;
}

}  // namespace

const std::vector<StartPageCommand>& StartPageCommands()
{
    static const std::vector<StartPageCommand> commands = {
        {L"version", ID_APP_ABOUT},
        {L"showallhost", ID_SHOW_ALL_HOSTS},
        {L"config", ID_SETTINGS},
        {L"showactionlog", ID_SHOW_ACTION_LOG},
    };
    return commands;
}

bool ParseAppLink(const std::wstring& url, std::wstring& name)
{
    if (!StartsWithAppScheme(url)) return false;
    // For example, "app:config" gives "config". A bare "app:" gives an empty name, which
    // FindAppCommand maps to 0.
    name = url.substr(kAppSchemeLength);
    return true;
}

UINT FindAppCommand(const std::wstring& name)
{
    for (const StartPageCommand& command : StartPageCommands()) {
        if (name == command.Name) return command.CommandId;
    }
    return 0;
}

UINT StatusTextCommand(const std::wstring& text)
{
    std::wstring name;
    return ParseAppLink(text, name) ? FindAppCommand(name) : 0;
}

BrowserMouseAction BrowserMouseActionFor(UINT message, const std::wstring& windowClass)
{
    if (windowClass != L"Internet Explorer_Server") return BrowserMouseAction::Pass;
    switch (message) {
    case WM_RBUTTONUP:
        return BrowserMouseAction::ForwardAsContextMenu;
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        return BrowserMouseAction::Consume;
    default:
        return BrowserMouseAction::Pass;
    }
}

std::vector<std::wstring> NewsArguments(const CAppConfig& settings)
{
    return {settings.ShowNews ? settings.NewsUrl : std::wstring(), kNewsElement};
}
