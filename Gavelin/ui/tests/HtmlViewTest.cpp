// The web browser host of the window layer against the tests' fake browser control, registered for the browser's
// class in this process: in-place activation in the view, the container's answers, the events through the connection
// point, the page script call and the keys offered to the browser.
#include "ui/FrameWnd.h"
#include "ui/HtmlView.h"
#include "ui/StatusBar.h"
#include "testing/DialogDriver.h"

#include "fakebrowser/FakeBrowserTest.h"

#include <exdisp.h>

#include <gtest/gtest.h>

namespace {

const wchar_t kParentClass[] = L"GavelinHtmlViewTestParent";

// A frame around the view: the view's status text lands in its status bar.
class TestFrame : public CFrameWnd {
public:
    CStatusBar status;

    bool Build()
    {
        if (!CreateFrame(kParentClass, L"test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr, nullptr)) return false;
        SetWindowPos(m_hWnd, nullptr, 0, 0, 500, 400, SWP_NOZORDER);
        if (!status.Create(m_hWnd, WS_VISIBLE, 59393)) return false;
        AddBar(&status, 0);
        SetStatusBar(&status);
        ShowWindow(m_hWnd, SW_SHOW);
        return true;
    }
};

// A view that records the events it is given; it cancels navigations to one address.
class RecordingHtmlView : public CHtmlView {
public:
    struct Navigation {
        std::wstring url;
        bool fromBrowser;
    };
    std::vector<Navigation> navigations;
    std::vector<std::wstring> statusTexts;
    std::vector<Navigation> completions;
    std::wstring cancelled = L"about:cancelled";

    using CHtmlView::SetStatusText;

protected:
    void OnBeforeNavigate2(IDispatch* frame, const std::wstring& url, bool& cancel) override
    {
        navigations.push_back({url, IsBrowser(frame)});
        if (url == cancelled) cancel = true;
    }
    void OnStatusTextChange(const std::wstring& text) override { statusTexts.push_back(text); }
    void OnDocumentComplete(IDispatch* frame, const std::wstring& url) override
    {
        completions.push_back({url, IsBrowser(frame)});
    }
};

// A browser class whose creation fails.
class FailingFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override
    {
        *object = nullptr;
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }
};

class HtmlViewTest : public FakeBrowserTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FakeBrowserTest::SetUp());
        ASSERT_TRUE(m_frame.Build());
    }

    RecordingHtmlView& CreateView()
    {
        m_view = std::make_unique<RecordingHtmlView>();
        EXPECT_TRUE(m_view->CreateView(m_frame.m_hWnd, 59648, WS_VISIBLE, nullptr));
        m_frame.SetActiveView(m_view.get());
        return *m_view;
    }

    TestFrame m_frame;
    std::unique_ptr<RecordingHtmlView> m_view;
};

RECT ClientRect(HWND window)
{
    RECT rect = {};
    GetClientRect(window, &rect);
    return rect;
}

}  // namespace

TEST_F(HtmlViewTest, PlacesTheBrowserOverItsClientAreaAndLetsItGoWithTheWindow)
{
    RecordingHtmlView& view = CreateView();
    ASSERT_EQ(S_OK, view.BrowserCreation());
    FakeWebBrowser browser = Browser();
    const FakeBrowserRecord& record = browser.Record();
    EXPECT_TRUE(record.HasClientSite);
    EXPECT_TRUE(record.InPlaceActive);
    EXPECT_EQ(view.m_hWnd, record.Parent);
    EXPECT_EQ(view.m_hWnd, GetParent(browser.Window()));
    EXPECT_EQ(1, record.EventSinks);
    // The container answers the document host's question with its defaults.
    EXPECT_TRUE(record.HostInfoAsked);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER), record.HostInfoFlags);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), record.HostInfoDoubleClick);

    // The frame lays the view out; the browser follows every size of the view.
    m_frame.RecalcLayout();
    SetWindowPos(m_frame.m_hWnd, nullptr, 0, 0, 420, 330, SWP_NOZORDER | SWP_NOMOVE);
    const RECT client = ClientRect(view.m_hWnd);
    EXPECT_GT(client.right, 0);
    EXPECT_TRUE(EqualRect(&client, &record.Position));
    const RECT shown = ClientRect(browser.Window());
    EXPECT_EQ(client.right, shown.right);
    EXPECT_EQ(client.bottom, shown.bottom);

    // The browser's own context menu is left to the browser.
    SendMessageW(browser.DocumentWindow(), WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
    EXPECT_EQ(1, record.BrowserMenusShown);

    view.DestroyWindow();
    EXPECT_TRUE(record.Closed);
    EXPECT_FALSE(record.InPlaceActive);
    EXPECT_FALSE(record.HasClientSite);
    EXPECT_EQ(0, record.EventSinks);
}

TEST_F(HtmlViewTest, NavigationsPassThroughBeforeNavigate2WhichMayCancelThem)
{
    RecordingHtmlView& view = CreateView();
    FakeWebBrowser browser = Browser();
    ASSERT_EQ(S_OK, view.Navigate2(L"res://program.exe/PAGE.HTML"));
    EXPECT_EQ(std::vector<std::wstring>{L"res://program.exe/PAGE.HTML"}, browser.Record().Navigations);
    ASSERT_EQ(1u, view.navigations.size());
    EXPECT_EQ(L"res://program.exe/PAGE.HTML", view.navigations[0].url);
    EXPECT_TRUE(view.navigations[0].fromBrowser);
    EXPECT_EQ(L"res://program.exe/PAGE.HTML", browser.Record().Location);

    // A link the view cancels leaves the page where it is; any other goes.
    EXPECT_TRUE(browser.ClickLink(view.cancelled));
    EXPECT_EQ(L"res://program.exe/PAGE.HTML", browser.Record().Location);
    EXPECT_FALSE(browser.ClickLink(L"http://127.0.0.1/other.html"));
    EXPECT_EQ(L"http://127.0.0.1/other.html", browser.Record().Location);
    EXPECT_EQ(3u, view.navigations.size());

    ASSERT_EQ(S_OK, view.SetSilent(true));
    EXPECT_TRUE(browser.Record().Silent);
}

TEST_F(HtmlViewTest, StatusTextsAndFinishedDocumentsReachTheView)
{
    RecordingHtmlView& view = CreateView();
    FakeWebBrowser browser = Browser();
    browser.ChangeStatusText(L"app:one");
    browser.ChangeStatusText(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"app:one", L""}), view.statusTexts);

    view.Navigate2(L"res://program.exe/PAGE.HTML");
    EXPECT_TRUE(view.completions.empty());
    browser.CompleteDocument();
    ASSERT_EQ(1u, view.completions.size());
    EXPECT_EQ(L"res://program.exe/PAGE.HTML", view.completions[0].url);
    EXPECT_TRUE(view.completions[0].fromBrowser);

    // The view's own status text goes to the frame's first pane.
    view.SetStatusText(L"ステータス");
    EXPECT_EQ(L"ステータス", m_frame.status.GetPaneText(0));
}

TEST_F(HtmlViewTest, CallsThePageScriptWithItsArgumentsLastFirstOnceAPageIsLoaded)
{
    RecordingHtmlView& view = CreateView();
    FakeWebBrowser browser = Browser();
    view.Navigate2(L"res://program.exe/PAGE.HTML");
    // Nothing loaded yet: there is no script to call.
    EXPECT_TRUE(FAILED(view.CallScript(kFakePageFunction, {L"http://127.0.0.1/feed.rdf", L"rssFeed"})));
    EXPECT_TRUE(browser.Record().ScriptCalls.empty());

    browser.CompleteDocument();
    ASSERT_EQ(S_OK, view.CallScript(kFakePageFunction, {L"http://127.0.0.1/feed.rdf", L"rssFeed"}));
    ASSERT_EQ(1u, browser.Record().ScriptCalls.size());
    const FakeScriptCall& call = browser.Record().ScriptCalls[0];
    EXPECT_EQ(kFakePageFunction, call.Function);
    EXPECT_EQ((std::vector<std::wstring>{L"rssFeed", L"http://127.0.0.1/feed.rdf"}), call.Arguments);
    EXPECT_EQ(DISPATCH_METHOD, call.Flags);

    // A name the page does not know, and a function that fails, fail the call.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, view.CallScript(L"GetRss10", {}));
    browser.Record().ScriptResult = E_ACCESSDENIED;
    EXPECT_EQ(E_ACCESSDENIED, view.CallScript(kFakePageFunction, {L"", L"rssFeed"}));
}

TEST_F(HtmlViewTest, KeysPressedInTheBrowserAreOfferedToItFirst)
{
    RecordingHtmlView& view = CreateView();
    FakeWebBrowser browser = Browser();
    PostMessageW(browser.DocumentWindow(), WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(browser.DocumentWindow(), WM_KEYUP, VK_TAB, 0);
    // Keys of other windows are not the browser's.
    PostMessageW(m_frame.m_hWnd, WM_KEYDOWN, VK_TAB, 0);
    DialogDriver::PumpPending();
    // The key down, its character (the browser took neither, so the key was translated) and the key up.
    EXPECT_EQ(3, browser.Record().KeysOffered);
    view.DestroyWindow();
}

TEST_F(HtmlViewTest, AViewWhoseBrowserCannotBeCreatedStaysAnEmptyWindow)
{
    RevokeFakeBrowser();
    FailingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_WebBrowser, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    RecordingHtmlView view;
    EXPECT_TRUE(view.CreateView(m_frame.m_hWnd, 59648, WS_VISIBLE, nullptr));
    EXPECT_TRUE(IsWindow(view.m_hWnd));
    EXPECT_EQ(E_ACCESSDENIED, view.BrowserCreation());
    EXPECT_EQ(nullptr, view.GetBrowser());
    EXPECT_EQ(E_ACCESSDENIED, view.Navigate2(L"res://program.exe/PAGE.HTML"));
    EXPECT_TRUE(FAILED(view.CallScript(kFakePageFunction, {})));
    view.DestroyWindow();
    CoRevokeClassObject(cookie);
}
