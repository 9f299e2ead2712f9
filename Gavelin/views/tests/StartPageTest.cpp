// The start page: its rules as tables, the page resources the program carries, and the view in a frame against the
// tests' fake web browser control (this platform's control shows no document).
#include "config/AppConfig.h"
#include "res/Resource.h"
#include "testing/DialogDriver.h"
#include "views/GavelinHtmlView.h"
#include "views/StartPageRules.h"
#include "TestFrame.h"

#include "fakebrowser/FakeBrowserTest.h"

#include <mshtmhst.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StartPageRules, AppLinksNameTheCommandsOfTheMainWindowWithCase)
{
    // One row of the table. appLink is the expected ParseAppLink result, command the expected
    // command for the parsed name, with 0 meaning none, and why is printed when a check fails.
    struct Case {
        const wchar_t* url;
        bool appLink;
        UINT command;
        const char* why;
    } cases[] = {
        {L"app:showallhost", true, ID_SHOW_ALL_HOSTS, "all hosts"},
        {L"app:showactionlog", true, ID_SHOW_ACTION_LOG, "the action log"},
        {L"app:config", true, ID_SETTINGS, "the settings sheet"},
        {L"app:version", true, ID_APP_ABOUT, "the about box"},
        {L"APP:version", true, ID_APP_ABOUT, "the scheme compares without case"},
        {L"App:config", true, ID_SETTINGS, "the scheme compares without case"},
        {L"app:Version", true, 0, "the name compares with case"},
        {L"app:CONFIG", true, 0, "the name compares with case"},
        {L"app:unknown", true, 0, "a name without a command"},
        {L"app:", true, 0, "no name"},
        {L"app:config ", true, 0, "a name with more after it"},
        {L"http://127.0.0.1/news/1", false, 0, "a web address navigates"},
        {L"application:config", false, 0, "another scheme"},
        {L"res://gavelin.exe/app:config", false, 0, "app: inside another address"},
        {L"ap", false, 0, "too short"},
    };
    for (const Case& c : cases) {
        std::wstring name;
        // ParseAppLink writes the part after the scheme into name. Case-insensitive matching
        // applies to the scheme only, so APP:version parses and finds its command.
        EXPECT_EQ(c.appLink, ParseAppLink(c.url, name)) << c.why;
        // The command is looked up only when the link parsed; otherwise 0 is expected. Lookups are
        // exact, so app:CONFIG and app:config  with a trailing space both give 0.
        EXPECT_EQ(c.command, c.appLink ? FindAppCommand(name) : 0u) << c.why;
        // The status bar shows the tip of exactly the links that have a command.
        EXPECT_EQ(c.command, StatusTextCommand(c.url)) << c.why;
    }
    // Four entries, one for each case above with a nonzero command.
    EXPECT_EQ(4u, StartPageCommands().size());
}

TEST(StartPageRules, OnlyTheRightButtonOfTheDocumentWindowIsTakenFromTheBrowser)
{
    // Right-button messages are taken only from a window of this exact class.
    const std::wstring document = L"Internet Explorer_Server";
    struct Case {
        UINT message;
        // A reference to one of the two local strings, so the failure message can tell by address
        // which one a case used.
        const std::wstring& windowClass;
        BrowserMouseAction action;
    };
    const std::wstring other = L"Shell DocObject View";
    // Up becomes a context menu, while down, double click and the browser's own context menu are
    // swallowed. Every other message, and every message to the other class, passes.
    const Case cases[] = {
        {WM_RBUTTONUP, document, BrowserMouseAction::ForwardAsContextMenu},
        {WM_RBUTTONDOWN, document, BrowserMouseAction::Consume},
        {WM_RBUTTONDBLCLK, document, BrowserMouseAction::Consume},
        {WM_CONTEXTMENU, document, BrowserMouseAction::Consume},
        {WM_LBUTTONUP, document, BrowserMouseAction::Pass},
        {WM_MOUSEMOVE, document, BrowserMouseAction::Pass},
        {WM_KEYDOWN, document, BrowserMouseAction::Pass},
        {WM_RBUTTONUP, other, BrowserMouseAction::Pass},
        {WM_CONTEXTMENU, other, BrowserMouseAction::Pass},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action, BrowserMouseActionFor(c.message, c.windowClass))
            << "message 0x" << std::hex << c.message << " of a window of another class: " << (&c.windowClass == &other);
    }
}

TEST(StartPageRules, TheNewsFunctionGetsTheFeedOnlyWhileTheNewsIsOn)
{
    CAppConfig settings;
    settings.NewsUrl = L"http://127.0.0.1:8080/news.rdf";
    settings.ShowNews = 0;
    // With the news off the address argument is empty. The second argument, rssFeed, stays the
    // same either way.
    EXPECT_EQ((std::vector<std::wstring>{L"", L"rssFeed"}), NewsArguments(settings));
    settings.ShowNews = 1;
    EXPECT_EQ((std::vector<std::wstring>{L"http://127.0.0.1:8080/news.rdf", L"rssFeed"}), NewsArguments(settings));
    // The page's document behaves as a dialog without scroll bars, borders or help menu, themed and DPI aware.
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_NO3DBORDER |
                                 DOCHOSTUIFLAG_THEME | DOCHOSTUIFLAG_NO3DOUTERBORDER | DOCHOSTUIFLAG_DPI_AWARE),
              kStartPageHostFlags);
}

// The resource of that name and type (RT_HTML) in the program's Japanese resources, as text.
std::string HtmlResource(const wchar_t* name)
{
    // A null module means the running program itself, looked up under the Japanese language.
    HRSRC found = FindResourceExW(nullptr, RT_HTML, name, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(nullptr, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    // A resource is not null-terminated, so its length comes from SizeofResource; a missing or
    // unlockable resource gives an empty string.
    return bytes ? std::string(bytes, SizeofResource(nullptr, found)) : std::string();
}

TEST(StartPageResources, TheProgramCarriesThePageAndEverythingItLoads)
{
    const std::string page = HtmlResource(L"WELCOME.HTML");
    // Stops here if the page was not found at all.
    ASSERT_GT(page.size(), 3u);
    // 18 bytes: the three-byte UTF-8 byte order mark followed by the 15 characters of <!DOCTYPE
    // html>.
    EXPECT_EQ("\xEF\xBB\xBF<!DOCTYPE html>", page.substr(0, 18));
    // The page must refer to each file it loads by its resource name.
    for (const char* loaded : {"JQUERY.JS", "GAVELIN.CSS", "HEADER.SVG", "TITLE.SVG", "GAVELINBACK.SVG"}) {
        EXPECT_NE(std::string::npos, page.find(loaded)) << loaded;
    }
    for (const wchar_t* name : {L"GAVELIN.CSS", L"HEADER.SVG", L"TITLE.SVG", L"GAVELINBACK.SVG"}) {
        EXPECT_FALSE(HtmlResource(name).empty()) << name;
    }
    // The jQuery resource is recognised by the version banner in its text.
    EXPECT_NE(std::string::npos, HtmlResource(L"JQUERY.JS").find("jQuery v2.1.1"));
}

// A frame that records the commands and context-menu messages it receives.
struct RecordingFrame : TestFrame {
    std::vector<UINT> commands;
    std::vector<std::pair<WPARAM, LPARAM>> contextMenus;

    // Records the command and reports it handled, so routing stops at this frame.
    bool OnCommand(UINT id) override
    {
        commands.push_back(id);
        return true;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Context menus are recorded and kept from the base frame, so the test sees exactly what
        // the view forwarded.
        if (message == WM_CONTEXTMENU) {
            contextMenus.emplace_back(wParam, lParam);
            return 0;
        }
        return TestFrame::WindowProc(message, wParam, lParam);
    }
};

class StartPageView : public FakeBrowserTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup stops the fixture before the frame is built.
        ASSERT_NO_FATAL_FAILURE(FakeBrowserTest::SetUp());
        ASSERT_TRUE(m_frame.Build());
        // ShowNews keeps its default here, so each test turns the news on before CreateView when
        // it needs it.
        m_settings.NewsUrl = L"http://127.0.0.1:8080/news.rdf";
    }

    // The start page as the frame makes it: created, then its initial update.
    CGavelinHtmlView& CreateView()
    {
        // The view is given m_settings, and the tests expect it to see later changes there.
        // m_settings is declared before m_view, so it is destroyed after it.
        m_view = std::make_unique<CGavelinHtmlView>(m_settings);
        EXPECT_TRUE(m_view->CreateView(m_frame.m_hWnd, 59649, 0, nullptr));
        // Navigation starts in the initial update, so the browser record is filled only from this
        // call on.
        m_view->OnInitialUpdate();
        // The view becomes active only after its initial update, as the frame does it.
        m_frame.SetActiveView(m_view.get());
        return *m_view;
    }
    // Sent, not posted, so the view has handled the command when this returns.
    void SendCommand(UINT id) { SendMessageW(m_view->m_hWnd, WM_COMMAND, id, 0); }

    CAppConfig m_settings;
    RecordingFrame m_frame;
    // Members are destroyed in reverse order: the view first, then the frame, then the settings it
    // uses.
    std::unique_ptr<CGavelinHtmlView> m_view;
};

}  // namespace

TEST_F(StartPageView, ShowsThePageOfTheProgramsResourcesOnceSilently)
{
    CGavelinHtmlView& view = CreateView();
    FakeWebBrowser browser = Browser();
    // Exactly one navigation, to the page inside the program's own resources.
    EXPECT_EQ(std::vector<std::wstring>{L"res://gavelin.exe/WELCOME.HTML"}, browser.Record().Navigations);
    EXPECT_EQ(L"res://gavelin.exe/WELCOME.HTML", browser.Record().Location);
    EXPECT_TRUE(browser.Record().Silent);
    EXPECT_TRUE(view.IsNavigated());
    EXPECT_TRUE(browser.Record().HostInfoAsked);
    EXPECT_EQ(kStartPageHostFlags, browser.Record().HostInfoFlags);
    // The host info answers with the start page flags and the default double-click behaviour.
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), browser.Record().HostInfoDoubleClick);
    // The frame calls the initial update at every selection of a node; only the first navigates.
    view.OnInitialUpdate();
    view.OnInitialUpdate();
    // The two extra calls above added no navigation.
    EXPECT_EQ(1u, browser.Record().Navigations.size());
}

TEST_F(StartPageView, AppLinksNeverNavigateAndPostTheirCommandToTheFrame)
{
    CreateView();
    FakeWebBrowser browser = Browser();
    // The page is loaded before the clicks, so the test can check that it stays loaded after each
    // one.
    browser.CompleteDocument();
    struct Case {
        const wchar_t* link;
        UINT command;
    } cases[] = {
        {L"app:config", ID_SETTINGS},         {L"app:version", ID_APP_ABOUT},
        {L"app:showallhost", ID_SHOW_ALL_HOSTS}, {L"app:showactionlog", ID_SHOW_ACTION_LOG},
        {L"app:Config", 0},                   {L"app:SHOWALLHOST", 0},
        {L"app:unknown", 0},                  {L"app:", 0},
        {L"APP:config", ID_SETTINGS},
    };
    for (const Case& c : cases) {
        m_frame.commands.clear();
        // ClickLink returns true when the view cancels the navigation. It does so for every app:
        // link, including those without a command.
        EXPECT_TRUE(browser.ClickLink(c.link)) << c.link;
        // The command is posted to the frame, so it arrives only after pending messages are
        // pumped.
        DialogDriver::PumpPending();
        // Exactly the case's command, or nothing when it is 0.
        EXPECT_EQ(c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}, m_frame.commands);
        // The page stays, loaded.
        EXPECT_EQ(L"res://gavelin.exe/WELCOME.HTML", browser.Record().Location);
        EXPECT_TRUE(m_view->IsDocumentComplete());
    }
    // An ordinary address navigates and runs no command.
    m_frame.commands.clear();
    // An ordinary address is not cancelled, so ClickLink returns false and the location moves to
    // it.
    EXPECT_FALSE(browser.ClickLink(L"http://127.0.0.1/news/1"));
    DialogDriver::PumpPending();
    EXPECT_TRUE(m_frame.commands.empty());
    EXPECT_EQ(L"http://127.0.0.1/news/1", browser.Record().Location);
}

TEST_F(StartPageView, TheStatusBarShowsTheTipOfACommandLinkAndNothingForAnyOtherText)
{
    CreateView();
    FakeWebBrowser browser = Browser();
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"app:showallhost", L"すべてのホストを表示"},
        {L"app:showactionlog", L"アクションログを表示"},
        {L"app:version", L"バージョン情報"},
        {L"app:config", L"設定の変更"},
        {L"http://127.0.0.1/news/1", L""},
        {L"app:Version", L""},
        {L"app:nothing", L""},
        {L"ページが表示されました", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // Pane 0 is set beforehand, so an empty expectation proves the view cleared the pane
        // rather than leaving it alone.
        m_frame.status.SetPaneText(0, L"before");
        browser.ChangeStatusText(c.text);
        EXPECT_EQ(c.shown, m_frame.status.GetPaneText(0)) << c.text;
    }
}

TEST_F(StartPageView, TheLoadedPageIsAskedForTheNewsOnlyWhileTheNewsIsOn)
{
    m_settings.ShowNews = 1;
    CreateView();
    FakeWebBrowser browser = Browser();
    browser.CompleteDocument();
    ASSERT_EQ(1u, browser.Record().ScriptCalls.size());
    const FakeScriptCall& call = browser.Record().ScriptCalls[0];
    EXPECT_EQ(L"getRss10", call.Function);
    // IDispatch takes the arguments last first: the element, then the address.
    EXPECT_EQ((std::vector<std::wstring>{L"rssFeed", L"http://127.0.0.1:8080/news.rdf"}), call.Arguments);
    EXPECT_EQ(DISPATCH_METHOD, call.Flags);

    // Both refresh commands ask again; with the news switched off the page is told to hide its news area.
    SendCommand(ID_VIEW_REFRESH);
    // Switched off between the two refreshes; the view reads the setting on each call, so the
    // third call carries an empty address.
    m_settings.ShowNews = 0;
    SendCommand(ID_NEWS_REFRESH);
    ASSERT_EQ(3u, browser.Record().ScriptCalls.size());
    EXPECT_EQ((std::vector<std::wstring>{L"rssFeed", L"http://127.0.0.1:8080/news.rdf"}),
              browser.Record().ScriptCalls[1].Arguments);
    EXPECT_EQ((std::vector<std::wstring>{L"rssFeed", L""}), browser.Record().ScriptCalls[2].Arguments);
}

TEST_F(StartPageView, WithTheNewsOffLoadingThePageCallsNothing)
{
    // ShowNews is left at its default here, which the test expects to mean off.
    CreateView();
    FakeWebBrowser browser = Browser();
    browser.CompleteDocument();
    // With the news off, loading the page makes no script call, although an explicit refresh does
    // call with an empty address.
    EXPECT_TRUE(browser.Record().ScriptCalls.empty());
}

TEST_F(StartPageView, ARefreshBeforeThePageHasLoadedWaitsQuietlyForIt)
{
    m_settings.ShowNews = 1;
    // Records every error box opened during the test.
    DialogDriver::OpenedDialogRecorder errors(IDD_ERROR_MESSAGE, IDC_ERROR_DETAILS);
    CreateView();
    FakeWebBrowser browser = Browser();
    // New settings and tree selections send refreshes while the page is still loading: no box, no call.
    SendCommand(ID_NEWS_REFRESH);
    SendCommand(ID_VIEW_REFRESH);
    // Neither refresh called into the page nor showed an error while the page was still loading.
    EXPECT_TRUE(browser.Record().ScriptCalls.empty());
    EXPECT_TRUE(errors.texts.empty());
    // The page's load asks it.
    browser.CompleteDocument();
    EXPECT_EQ(1u, browser.Record().ScriptCalls.size());

    // Another page on its way is not loaded either.
    browser.ClickLink(L"http://127.0.0.1/news/1");
    EXPECT_FALSE(m_view->IsDocumentComplete());
    SendCommand(ID_NEWS_REFRESH);
    EXPECT_EQ(1u, browser.Record().ScriptCalls.size());
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(StartPageView, AFailingCallOnTheLoadedPageIsReportedWithItsResult)
{
    DialogDriver::OpenedDialogRecorder errors(IDD_ERROR_MESSAGE, IDC_ERROR_DETAILS);
    CreateView();
    FakeWebBrowser browser = Browser();
    browser.CompleteDocument();
    // The result is set after the load, so only the refresh's call fails.
    browser.Record().ScriptResult = E_ACCESSDENIED;
    SendCommand(ID_NEWS_REFRESH);
    ASSERT_EQ(1u, errors.texts.size());
    EXPECT_NE(std::wstring::npos, errors.texts[0].find(L"[MSG13002] ニュースの更新に失敗しました。")) << errors.texts[0];
    // The report holds the message text and the failing HRESULT in hex: E_ACCESSDENIED appears as
    // 80070005.
    EXPECT_NE(std::wstring::npos, errors.texts[0].find(L"80070005")) << errors.texts[0];
}

TEST_F(StartPageView, ARightClickOnThePageNeverReachesTheBrowserAndBecomesTheFramesContextMenu)
{
    CreateView();
    FakeWebBrowser browser = Browser();
    HWND document = browser.DocumentWindow();
    ASSERT_NE(nullptr, document);
    // Messages are posted to the browser's document window, where the view's filtering takes them
    // before the browser does.
    PostMessageW(document, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
    PostMessageW(document, WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
    PostMessageW(document, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(10, 20));
    PostMessageW(document, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(document), MAKELPARAM(110, 120));
    DialogDriver::PumpPending();
    // The browser received none of the four messages.
    EXPECT_EQ(0, browser.Record().RightButtonMessages);
    // The release alone goes on to the frame, with its own parameters.
    ASSERT_EQ(1u, m_frame.contextMenus.size());
    // The forwarded context menu carries wParam 0 and the coordinates of the button release (10,
    // 20). The posted WM_CONTEXTMENU at (110, 120) was swallowed.
    EXPECT_EQ(0u, m_frame.contextMenus[0].first);
    EXPECT_EQ(MAKELPARAM(10, 20), m_frame.contextMenus[0].second);
    // Nor does the browser show its menu for the menu key (a context-menu message sent to it directly).
    SendMessageW(document, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(document), MAKELPARAM(-1, -1));
    EXPECT_EQ(0, browser.Record().BrowserMenusShown);
}
