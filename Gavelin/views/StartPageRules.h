#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CAppConfig;

// The start page: a page of the program's own resources, its "app:" links to commands of the main window, and the
// call of its news function.

// Where the start page is: the page resource of the program itself.
inline constexpr wchar_t kStartPageUrl[] = L"res://gavelin.exe/WELCOME.HTML";
// The page's news function and the element it fills.
inline constexpr wchar_t kNewsFunction[] = L"getRss10";
inline constexpr wchar_t kNewsElement[] = L"rssFeed";
// How the page's document behaves: a dialog's look (no selection frame, no 3D borders inside or out, themed
// controls), no scroll bars of its own (the news area scrolls), sized for the screen's DPI; double clicks as usual.
inline constexpr DWORD kStartPageHostFlags = 0x4024000D;

struct StartPageCommand {
    const wchar_t* Name;
    UINT CommandId;
};

// The "app:" names and the commands they stand for.
const std::vector<StartPageCommand>& StartPageCommands();

// The name behind "app:" when the url is an "app:" link; FALSE for any other url. The scheme is compared without
// regard to case, as every URL scheme is.
bool ParseAppLink(const std::wstring& url, std::wstring& name);
// The command of an "app:" name; names compare with case. 0 for a name that has none.
UINT FindAppCommand(const std::wstring& name);
// The command whose tip the status bar shows for a status text of the browser: an "app:" link with a command.
// 0: every other text (an ordinary link, a progress text, the mouse leaving a link) empties the status text.
UINT StatusTextCommand(const std::wstring& text);

// What the start page does with a message of the browser's document window (the class "Internet Explorer_Server")
// before it is dispatched: the browser's own context menu never shows; a right button's release becomes the main
// window's context menu message instead.
enum class BrowserMouseAction { Pass, Consume, ForwardAsContextMenu };
BrowserMouseAction BrowserMouseActionFor(UINT message, const std::wstring& windowClass);

// The arguments of the news function, as it declares them: the feed's address (empty while the news is switched off:
// the page then hides its news area) and the element to fill.
std::vector<std::wstring> NewsArguments(const CAppConfig& settings);
