#include "ImportWizardActionPage.h"

#include "ErrorMessageBox.h"
#include "ImportWizardRules.h"
#include "model/ResultCodes.h"
#include "res/Resource.h"
#include "store/GavelinDB.h"

#include <commctrl.h>

namespace {

constexpr UINT kHostCreateFailure = 13005;
// How often the page looks for progress whose notice was lost while the worker runs.
constexpr DWORD kLostNoticeCheckMs = 1000;

}  // namespace

CImportWizardActionPage::CImportWizardActionPage(ImportWizardData& data, const ImportWizardContext& context)
    : CPropertyPage(IDD_IMPORT_WIZARD_ACTION), m_data(data), m_context(context)
{
    SetHeader(IDS_IMPORT_RUNNING_TITLE);
}

CImportWizardActionPage::~CImportWizardActionPage()
{
    m_engine.Cancel();
    m_worker.Wait();
}

BOOL CImportWizardActionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    SetProgress(0, 0);
    m_data.NotifyWindow = m_hWnd;
    m_engine.Events().Bind(m_hWnd, WM_IMPORT_PROGRESS);
    m_engine.Setup(m_data);
    if (!m_worker.IsStarted()) StartImport();
    return TRUE;
}

void CImportWizardActionPage::StartImport()
{
    const HRESULT hr = m_worker.Start(ImportThreadProc, this);
    if (SUCCEEDED(hr)) {
        WatchLostNotices();
        return;
    }
    // No worker, no hosts: say why, and let the wizard end on its last page.
    ShowErrorMessage(m_hWnd, kHostCreateFailure, hr);
    m_ended = true;
    After(0, [this] {
        EnableWizardButtons(PSWIZB_NEXT | PSWIZB_CANCEL, PSWIZB_NEXT);
        PressButton(PSBTN_NEXT);
    });
}

unsigned __stdcall CImportWizardActionPage::ImportThreadProc(void* argument)
{
    auto* page = static_cast<CImportWizardActionPage*>(argument);
    try {
        page->m_engine.Run();
    } catch (...) {
        // The page waits for the end of the run: it must hear of it even when the run broke off.
        CWorkerEvents<ImportProgress>& events = page->m_engine.Events();
        events.Post(events.CurrentRun(), {ImportProgress::Finished, 0});
    }
    return 0;
}

BOOL CImportWizardActionPage::OnSetActive()
{
    SetWizardButtons(ImportWizardButtons(ImportWizardPage::Action, {}));
    return TRUE;
}

LRESULT CImportWizardActionPage::OnWizardBack()
{
    return -1;
}

INT_PTR CImportWizardActionPage::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IMPORT_PROGRESS) {
        OnProgressEvents(m_engine.Events().Take());
        return TRUE;
    }
    return CPropertyPage::DialogProc(message, wParam, lParam);
}

void CImportWizardActionPage::WatchLostNotices()
{
    After(kLostNoticeCheckMs, [this] {
        if (m_ended) return;
        OnProgressEvents(m_engine.Events().TakeLost());
        if (!m_ended) WatchLostNotices();
    });
}

void CImportWizardActionPage::OnProgressEvents(const std::vector<ImportProgress>& events)
{
    for (size_t i = 0; i < events.size(); ++i) {
        const ImportProgress& event = events[i];
        if (m_ended) return;
        switch (event.What) {
        case ImportProgress::Total:
            SetProgress(event.Value, 0);
            break;
        case ImportProgress::ComputerDone:
            // Each position repaints the bar, and a burst can hold a thousand of them: only its last is shown.
            if (i + 1 < events.size() && events[i + 1].What == ImportProgress::ComputerDone) break;
            SendDlgItemMessageW(m_hWnd, IDC_IMPORT_PROGRESS, PBM_SETPOS, event.Value, 0);
            break;
        case ImportProgress::Finished:
            OnFinished();
            break;
        case ImportProgress::Stored:
            OnHostsStored();
            break;
        }
    }
}

void CImportWizardActionPage::SetProgress(DWORD range, DWORD position)
{
    SendDlgItemMessageW(m_hWnd, IDC_IMPORT_PROGRESS, PBM_SETRANGE32, 0, range);
    SendDlgItemMessageW(m_hWnd, IDC_IMPORT_PROGRESS, PBM_SETPOS, position, 0);
}

void CImportWizardActionPage::OnFinished()
{
    // Finished is the worker's last word; its end makes the results it wrote safe to read here.
    m_worker.Wait();
    if (m_engine.IsCancelled()) {
        // Cancelled: none of the hosts built so far is added, and the wizard closes.
        m_ended = true;
        PressButton(PSBTN_FINISH);
        return;
    }
    SetProgress(1, 1);
    m_hosts = m_engine.Results();
    m_storeResults.assign(m_hosts.size(), E_DATABASE_NOT_AVAILABLE);
    // The hosts are on their way: nothing is left to cancel.
    EnableWizardButtons(PSWIZB_NEXT | PSWIZB_CANCEL, 0);
    m_storeRun = m_engine.Events().CurrentRun();
    if (FAILED(m_storer.Start(StoreThreadProc, this))) {
        // No thread: the window waits for the store, but the hosts still get there.
        StoreHosts();
        OnHostsStored();
    }
}

unsigned __stdcall CImportWizardActionPage::StoreThreadProc(void* argument)
{
    auto* page = static_cast<CImportWizardActionPage*>(argument);
    try {
        page->StoreHosts();
    } catch (...) {
        // The answers not written stay "no store"; the page must still hear that the thread is done.
    }
    page->m_engine.Events().Post(page->m_storeRun, {ImportProgress::Stored, 0});
    return 0;
}

void CImportWizardActionPage::StoreHosts()
{
    // One batch: the store checks each new name against one read of its hosts, where one add after the other would
    // read them all again for every computer (minutes for a thousand computers and a large store). Off the window's
    // thread: even one read of a large store holds it for seconds.
    if (CGavelinDB* store = m_context.Store) store->AddHosts(m_hosts, m_storeResults);
}

void CImportWizardActionPage::OnHostsStored()
{
    m_storer.Wait();
    m_ended = true;
    size_t next = 0;
    const HRESULT hr = AddImportedHosts(m_hosts, [&](CHost&) { return m_storeResults.at(next++); }, m_added);
    // Once for the whole import: one box per host would bury the user under a store that fails every time.
    if (FAILED(hr)) ShowErrorMessage(m_hWnd, kHostCreateFailure, hr);
    EnableWizardButtons(PSWIZB_NEXT | PSWIZB_CANCEL, PSWIZB_NEXT);
    PressButton(PSBTN_NEXT);
}

BOOL CImportWizardActionPage::OnQueryCancel()
{
    if (AnswerImportCancel(m_ended) == ImportCancelAnswer::Close) return TRUE;
    // The hosts are being stored: they are no longer the worker's to drop, and the finish page follows.
    if (m_storer.IsStarted()) return FALSE;
    // The worker stops at its next look at the flag; its Finished closes the wizard.
    EnableWizardButtons(PSWIZB_NEXT | PSWIZB_CANCEL, 0);
    m_engine.Cancel();
    return FALSE;
}

void CImportWizardActionPage::OnDestroy()
{
    // A sheet destroyed under a running import (the program closing) does not wait for the whole import.
    if (!m_ended) m_engine.Cancel();
    m_worker.Wait();
    m_storer.Wait();
    m_engine.Events().EndRun();
    CPropertyPage::OnDestroy();
}
