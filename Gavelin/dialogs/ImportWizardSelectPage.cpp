/*
 * A wizard page where the user chooses between neighbouring computers and chosen domains or
 * workgroups, while a worker thread enumerates the domains. OnInitDialog shows a searching
 * placeholder, clears the buttons and starts the thread. The thread stores its list under
 * m_searchLock and posts WM_IMPORT_DOMAINS_READY, which DialogProc turns into OnDomainsReady on
 * the window thread. That call fills the list and sets m_answered, which is what enables Next and
 * the list. OnWizardNext turns the radio choice and selection into Mode and Containers in the
 * shared data, and the destructor, OnDestroy and OnQueryCancel all wait for the thread.
 */
#include "ImportWizardSelectPage.h"

#include "ImportWizardRules.h"
#include "base/ResourceString.h"
#include "res/Resource.h"

#include <new>

namespace {

FieldTable<ImportWizardData> SelectFields()
{
    return {RadioField(IDC_IMPORT_NEIGHBOURS, IDC_IMPORT_CHOOSE_CONTAINERS, &ImportWizardData::Mode)};
}

}  // namespace

CImportWizardSelectPage::CImportWizardSelectPage(ImportWizardData& data)
    : CPropertyPage(IDD_IMPORT_WIZARD_SELECT), m_data(data)
{
    SetHeader(IDS_IMPORT_SELECT_TITLE);
    BindFields(SelectFields(), m_data);
}

CImportWizardSelectPage::~CImportWizardSelectPage()
{
    // The thread writes this object's members.
    m_search.Wait();
}

BOOL CImportWizardSelectPage::OnInitDialog()
{
    // Reset before the base initialisation, so the page starts from Mode 0 whatever an earlier
    // visit stored.
    m_data.Mode = 0;
    CPropertyPage::OnInitDialog();
    ShowContainers({LoadResourceString(IDS_IMPORT_SEARCHING)});
    UpdateListEnabling();
    // No buttons until the search answers; OnDomainsReady and OnSetActive set them later from
    // m_answered.
    SetWizardButtons(0);
    SearchDomains();
    return TRUE;
}

void CImportWizardSelectPage::SearchDomains()
{
    // Saved for the thread, which checks it with IsWindow and posts to it rather than touching the
    // page's window state.
    m_searchWindow = m_hWnd;
    const HRESULT hr = m_search.Start(DomainSearchThreadProc, this);
    // No thread, no search: the list is as empty as after a failed one.
    if (FAILED(hr)) OnDomainsReady(hr);
}

unsigned __stdcall CImportWizardSelectPage::DomainSearchThreadProc(void* argument)
{
    auto* page = static_cast<CImportWizardSelectPage*>(argument);
    NetworkComputerList found;
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = GetImportNetwork().Enumerate(nullptr, found, FALSE);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // A failed or thrown search leaves an empty list, never a partial one.
    if (FAILED(hr)) found.clear();
    {
        ScopedLock lock(page->m_searchLock);
        page->m_found = std::move(found);
    }
    // The page waits for this thread before its object goes, but its window may already be gone.
    if (IsWindow(page->m_searchWindow)) PostMessageW(page->m_searchWindow, WM_IMPORT_DOMAINS_READY, 0, hr);
    return 0;
}

INT_PTR CImportWizardSelectPage::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IMPORT_DOMAINS_READY) {
        OnDomainsReady(static_cast<HRESULT>(lParam));
        return TRUE;
    }
    return CPropertyPage::DialogProc(message, wParam, lParam);
}

void CImportWizardSelectPage::OnDomainsReady(HRESULT)
{
    // A failed search shows an empty list and says nothing: the neighbourhood may simply be empty.
    NetworkComputerList found;
    {
        ScopedLock lock(m_searchLock);
        // The swap under the lock takes the thread's list whole and leaves m_found empty.
        found.swap(m_found);
    }
    std::vector<std::wstring> names;
    for (const auto& entry : found) names.push_back(entry.first);
    // Set even after a failure, so an empty answer still enables Next and the list.
    m_answered = true;
    ShowContainers(names);
    UpdateListEnabling();
    // The user may have gone back meanwhile: the buttons belong to the page on show.
    if (IsCurrentPage()) SetWizardButtons(ImportWizardButtons(ImportWizardPage::Select, {m_answered}));
}

void CImportWizardSelectPage::ShowContainers(const std::vector<std::wstring>& names)
{
    HWND list = GetItem(IDC_IMPORT_CONTAINERS);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : names) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

void CImportWizardSelectPage::UpdateListEnabling()
{
    EnableItem(IDC_IMPORT_CONTAINERS, IsContainerListEnabled(ChoosesContainers(), m_answered));
}

bool CImportWizardSelectPage::ChoosesContainers() const
{
    return IsItemChecked(IDC_IMPORT_CHOOSE_CONTAINERS);
}

std::vector<std::wstring> CImportWizardSelectPage::SelectedNames() const
{
    HWND list = GetItem(IDC_IMPORT_CONTAINERS);
    const int count = static_cast<int>(SendMessageW(list, LB_GETSELCOUNT, 0, 0));
    if (count <= 0) return {};
    std::vector<int> indexes(count);
    // got can be less than count; only the indexes actually filled are read.
    const int got = static_cast<int>(
        SendMessageW(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(indexes.data())));
    std::vector<std::wstring> names;
    for (int i = 0; i < got; ++i) {
        const int length = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, indexes[i], 0));
        // LB_ERR (-1) for an index is skipped rather than read.
        if (length < 0) continue;
        // One extra character makes room for the terminator LB_GETTEXT writes; resize then cuts
        // the string back to the text.
        std::wstring name(length + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, indexes[i], reinterpret_cast<LPARAM>(name.data()));
        name.resize(length);
        names.push_back(name);
    }
    return names;
}

bool CImportWizardSelectPage::IsCurrentPage() const
{
    // True only when the sheet reports this page's window as the one on show.
    return reinterpret_cast<HWND>(SendMessageW(GetSheet(), PSM_GETCURRENTPAGEHWND, 0, 0)) == m_hWnd;
}

BOOL CImportWizardSelectPage::OnSetActive()
{
    UpdateListEnabling();
    SetWizardButtons(ImportWizardButtons(ImportWizardPage::Select, {m_answered}));
    return TRUE;
}

bool CImportWizardSelectPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if ((id == IDC_IMPORT_NEIGHBOURS || id == IDC_IMPORT_CHOOSE_CONTAINERS) && notifyCode == BN_CLICKED) {
        UpdateListEnabling();
        return true;
    }
    return CPropertyPage::OnCommand(id, notifyCode, control);
}

LRESULT CImportWizardSelectPage::OnWizardNext()
{
    // Next is not offered before the search has answered; a press that comes anyway changes nothing.
    if (!m_answered) return -1;
    // A failure to store the fields keeps the page shown, because -1 refuses the move.
    if (!StoreFields()) return -1;
    ImportScope scope = ChooseImportScope(ChoosesContainers(), m_answered, SelectedNames());
    m_data.Mode = scope.Mode;
    m_data.Containers = std::move(scope.Containers);
    return 0;
}

BOOL CImportWizardSelectPage::OnQueryCancel()
{
    // Cancel is allowed only after the search thread has ended.
    m_search.Wait();
    return TRUE;
}

void CImportWizardSelectPage::OnDestroy()
{
    m_search.Wait();
    CPropertyPage::OnDestroy();
}
