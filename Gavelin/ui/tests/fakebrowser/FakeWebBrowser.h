#pragma once
// A web browser control of the tests' own. This platform's browser control cannot show a document (no HTML engine),
// so the code that hosts it is tested against this fake instead: registered for the browser's class id in the test's
// own process (CFakeWebBrowserServer, CoRegisterClassObject), or, for runs of the real program, as the in-process
// server of FakeWebBrowser.dll that the browser's class is treated as while the test runs.
//
// It records what its host does (navigations, the silent switch, the host information it is given, in-place
// activation and its rectangle, keys offered to it, the calls of the page script, whether it was closed) and lets the
// test act as the browser and its page would: a click on a link (BeforeNavigate2, then the navigation unless the host
// cancels it), a new status text, a finished document (DocumentComplete). Its document window is of the class
// "Internet Explorer_Server", as the real one's, and counts the right-button messages that reach it.
//
// Register and use it on one thread in a single-threaded apartment (OleInitialize), as the window that hosts it.

#include <windows.h>

#include "base/ComPtr.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The class of the fake's in-process server (FakeWebBrowser.dll), which the browser's class is treated as.
// {6D1C3B2A-9E47-4F0B-8C35-1A2B3C4D5E6F}
inline constexpr GUID kFakeWebBrowserClassId = {0x6d1c3b2a, 0x9e47, 0x4f0b, {0x8c, 0x35, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f}};

// The one function the fake page's script knows.
inline constexpr wchar_t kFakePageFunction[] = L"getRss10";

struct FakeScriptCall {
    std::wstring Function;
    // As IDispatch received them: the last argument first.
    std::vector<std::wstring> Arguments;
    WORD Flags = 0;
};

struct FakeBrowserRecord {
    // Every navigation the host asked for (Navigate and Navigate2), in order.
    std::vector<std::wstring> Navigations;
    // The page shown: the last navigation that was not cancelled.
    std::wstring Location;
    bool Silent = false;
    // GetHostInfo of the client site's document host UI handler, asked at in-place activation.
    bool HostInfoAsked = false;
    DWORD HostInfoFlags = 0;
    DWORD HostInfoDoubleClick = 0;
    bool HasClientSite = false;
    bool InPlaceActive = false;
    HWND Parent = nullptr;
    // The rectangle in the parent's client area, as the site gave it at activation or the host set it since.
    RECT Position = {};
    int EventSinks = 0;
    bool Closed = false;
    // The page has finished loading (get_Document answers a document only then).
    bool DocumentLoaded = false;
    std::vector<FakeScriptCall> ScriptCalls;
    // Keyboard messages offered to the browser (IOleInPlaceActiveObject::TranslateAccelerator).
    int KeysOffered = 0;
    // WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK and WM_CONTEXTMENU that reached the document window.
    int RightButtonMessages = 0;
    // Pings posted to the browser's window: once one is counted, every message posted to its thread before it has
    // been handled.
    int Pings = 0;
    // Context menus the browser showed of its own: for each WM_CONTEXTMENU of the document window it asks the document
    // host's ShowContextMenu, and shows its menu when the host answers S_FALSE.
    int BrowserMenusShown = 0;

    // Set by the test: what the page's function answers, and whether a navigation that goes ahead completes by
    // itself (on a posted message) instead of when the test says.
    HRESULT ScriptResult = S_OK;
    bool AutoComplete = false;
};

struct FakeBrowserState;

// The test's handle on one fake browser.
class FakeWebBrowser {
public:
    explicit FakeWebBrowser(std::shared_ptr<FakeBrowserState> state);

    FakeBrowserRecord& Record() const;
    // A click on a link of the page: BeforeNavigate2, and the navigation when the host lets it go. TRUE when the host
    // cancelled it.
    bool ClickLink(const std::wstring& url) const;
    // The browser's StatusTextChange (the mouse over a link, or off it with an empty text).
    void ChangeStatusText(const std::wstring& text) const;
    // The page has loaded: DocumentComplete for the browser itself and the current location.
    void CompleteDocument() const;
    // The browser's window in its host, and the document window inside it (null while not in place).
    HWND Window() const;
    HWND DocumentWindow() const;

private:
    std::shared_ptr<FakeBrowserState> m_state;
};

// Registers the fake as the process's web browser class; revokes it when it goes.
class CFakeWebBrowserServer {
public:
    CFakeWebBrowserServer();
    ~CFakeWebBrowserServer();
    CFakeWebBrowserServer(const CFakeWebBrowserServer&) = delete;
    CFakeWebBrowserServer& operator=(const CFakeWebBrowserServer&) = delete;

    HRESULT Registration() const { return m_registration; }
    // Every browser created through it, oldest first.
    std::vector<FakeWebBrowser> Browsers() const;

    struct Creations;

private:
    std::shared_ptr<Creations> m_creations;
    DWORD m_cookie = 0;
    HRESULT m_registration = E_FAIL;
};

// A fake browser in another process (the real program with FakeWebBrowser.dll): its window is found by its class,
// it answers with a report of its record in its window text, and it takes the test's acts as WM_COPYDATA.
inline constexpr wchar_t kFakeBrowserWindowClass[] = L"GavelinFakeWebBrowser";
enum class FakeBrowserCommand : ULONG_PTR { ClickLink = 1, ChangeStatusText = 2, CompleteDocument = 3 };
// Posted to the fake browser window: counted as a ping.
inline constexpr UINT kFakeBrowserPing = WM_APP + 2;

// The record as "name=value" lines: location, navigations (their count), silent (0 or 1), hostinfo (the flags in
// eight hexadecimal digits), script (the last call as "function(first,second)", arguments in declaration order),
// scriptcalls (their count), keys, rbuttons, menus, pings, loaded (0 or 1).
std::wstring FormatFakeBrowserReport(const FakeBrowserRecord& record);
std::map<std::wstring, std::wstring> ParseFakeBrowserReport(const std::wstring& text);
// Sends one act to the fake browser window of another process; TRUE when it took it.
bool SendFakeBrowserCommand(HWND window, FakeBrowserCommand command, const std::wstring& text = std::wstring());
// The report the fake browser window shows now.
std::map<std::wstring, std::wstring> ReadFakeBrowserReport(HWND window);

// The in-process server's class object (FakeWebBrowser.dll): its browsers complete their documents by themselves.
HRESULT GetFakeWebBrowserClassObject(REFIID iid, void** object);
