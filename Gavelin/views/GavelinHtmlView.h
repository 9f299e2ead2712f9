#pragma once
#include "ui/HtmlView.h"

class CAppConfig;

// The start page, shown for the root node of the navigation tree: the page of the program's own resources in the web
// browser control. Its "app:" links never navigate: they become commands of the main window. Its news area is filled
// by the page's script from the feed the settings name, once the page has loaded and whenever the view is refreshed.
class CGavelinHtmlView : public CHtmlView {
public:
    explicit CGavelinHtmlView(const CAppConfig& settings);

    // The first call navigates to the start page; later calls change nothing.
    void OnInitialUpdate() override;
    // Asks the page to show the news of the feed the settings name (or to hide its news area). Until the page has
    // loaded there is nothing to ask: the page is asked as soon as it has. A page that cannot be asked is reported.
    void RefreshNews();

    bool IsNavigated() const { return m_navigated; }
    bool IsDocumentComplete() const { return m_documentComplete; }

    bool PreTranslateMessage(MSG& message) override;

protected:
    const CCommandTableBase* GetCommandTable() const override;
    HRESULT OnGetHostInfo(DOCHOSTUIINFO& info) override;
    HRESULT OnShowContextMenu(DWORD menuId, const POINT& point) override;
    void OnBeforeNavigate2(IDispatch* frame, const std::wstring& url, bool& cancel) override;
    void OnStatusTextChange(const std::wstring& text) override;
    void OnDocumentComplete(IDispatch* frame, const std::wstring& url) override;

private:
    // An "app:" link's name: its command goes to the main window.
    void OnAppLink(const std::wstring& name);
    void OnRefreshNews(UINT) { RefreshNews(); }

    const CAppConfig& m_settings;
    bool m_navigated = false;
    // The page has loaded and its script can be called; a new navigation clears it again.
    bool m_documentComplete = false;
};
