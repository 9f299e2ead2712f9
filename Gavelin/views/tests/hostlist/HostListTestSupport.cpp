/*
 * Builds the fixture the host list tests share. A plugin set is loaded once per suite; each test
 * gets a new registry store and a site that points at that store and at the plugins. Tests add
 * hosts first and then call CreateView, which puts a list view inside a shown frame. Helpers read
 * a column's texts, set the selection through list-view messages, and map hosts to rows and group
 * headers. TearDown releases the view before destroying its frame.
 */
#include "HostListTestSupport.h"

#include "res/Resource.h"

#include "model/RecordFields.h"
#include "ui/ListViewText.h"

#include <commctrl.h>

// Shared by every test in the suite and null outside it.
CPluginManagerSet* HostListTest::s_plugins = nullptr;

// Records error boxes by their dialog template and message control.
ErrorBoxRecorder::ErrorBoxRecorder() : OpenedDialogRecorder(IDD_ERROR_MESSAGE, IDC_ERROR_MESSAGE) {}

void HostListTest::SetUpTestSuite()
{
    s_plugins = new CPluginManagerSet();
    // Plugins are loaded once for the whole suite, and every test's site uses the same set.
    s_plugins->LoadAll();
}

void HostListTest::TearDownTestSuite()
{
    delete s_plugins;
    s_plugins = nullptr;
}

void HostListTest::SetUp()
{
    GUID module = GUID_NULL;
    GuidFromString(kHostListKitModuleId, &module);
    // Stops the test early if the kit module is not among the loaded plugins, since KitHost gives
    // every host that module id.
    ASSERT_NE(s_plugins->ModuleManager.Lookup(module), nullptr) << "kit module beside the test";
    m_store = std::make_unique<CGavelinRegistryDB>(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    ASSERT_EQ(m_store->Initialize(), S_OK);
    m_site.store = m_store.get();
    m_site.plugins = s_plugins;
    m_site.config.EnableActionLog = 0;
    m_site.config.ActionThreads = 4;
}

void HostListTest::TearDown()
{
    // The view is released first, while the frame that hosts its list window still exists.
    m_view.reset();
    m_frame.DestroyWindow();
}

void HostListTest::AddHosts(std::vector<CHost>& hosts)
{
    // On failure, ASSERT_EQ returns only from this helper; the caller goes on, but the failure
    // stays recorded.
    for (CHost& host : hosts) ASSERT_EQ(m_store->AddHost(host), S_OK);
}

void HostListTest::CreateView()
{
    ASSERT_TRUE(m_frame.CreateFrame(L"GavelinHostListTestFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                    nullptr, nullptr));
    SetWindowPos(m_frame.m_hWnd, nullptr, 0, 0, 900, 500, SWP_NOZORDER);
    m_view = std::make_unique<CGavelinView>(m_site);
    // 59648 becomes the list's control id; tests that send WM_NOTIFY to the frame pass the same
    // id.
    ASSERT_TRUE(m_view->CreateListView(m_frame.m_hWnd, 59648, nullptr));
    m_frame.SetActiveView(m_view.get());
    ShowWindow(m_frame.m_hWnd, SW_SHOW);
    // The initial update runs only after the frame is shown and the view is set as active.
    m_view->OnInitialUpdate();
}

std::vector<std::wstring> ListColumnTexts(HWND list, int column)
{
    std::vector<std::wstring> texts;
    // The count is read once; the loop reads each row's text in the given column, top to bottom.
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) texts.push_back(GetListViewItemText(list, row, column));
    return texts;
}

void SelectOnlyRows(HWND list, const std::vector<int>& rows)
{
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    // An item index of -1 applies the state to every item, and a zero state under the selected
    // mask clears the selection everywhere; for rows {0, 2}, all rows are cleared and then 0 and 2
    // are set.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    }
}

std::vector<std::wstring> HostListTest::ColumnTexts(int column) const
{
    return ListColumnTexts(m_view->m_hWnd, column);
}

void HostListTest::SelectRows(const std::vector<int>& rows)
{
    SelectOnlyRows(m_view->m_hWnd, rows);
}

void HostListTest::GroupByAssetItem(const std::wstring& key)
{
    m_site.config.SaveWindowPosition = 1;
    // Only the config changes, so a view that already exists keeps its grouping; call this before
    // CreateView.
    m_site.config.HostListViewGroupingGroupSortItem = kGroupingByAssetItem;
    m_site.config.HostListViewGroupingCustomSortKey = key;
}

int HostListTest::RowOfHost(const GUID& hostId) const
{
    // A linear scan over the rows; -1 when no row holds the host.
    const int count = static_cast<int>(SendMessageW(m_view->m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        GUID id = GUID_NULL;
        int group = -1;
        if (m_view->GetRowHost(row, id, group) && GuidEquals(id, hostId)) return row;
    }
    return -1;
}

std::wstring HostListTest::GroupOfHost(const GUID& hostId) const
{
    GUID id = GUID_NULL;
    int group = -1;
    // The header is looked up by the group index that GetRowHost fills in; the id it fills is not
    // used here.
    return m_view->GetRowHost(RowOfHost(hostId), id, group) ? m_view->GetGroups().GetHeader(group) : std::wstring();
}
