#pragma once
#include "ImportHosts.h"
#include "ImportWizardContext.h"
#include "WaitedThread.h"

#include "ui/PropertySheet.h"

#include <vector>

// The import wizard's progress page: it runs the import engine on a worker thread of its own, shows its progress, and
// once the worker has finished adds the hosts it built to the store on a second thread, so that the window answers
// while a large store checks and writes them.
class CImportWizardActionPage : public CPropertyPage {
public:
    CImportWizardActionPage(ImportWizardData& data, const ImportWizardContext& context);
    ~CImportWizardActionPage() override;

    // Whether the worker has finished and its end has been handled (the hosts stored, or dropped after a cancel).
    bool IsImportEnded() const { return m_ended; }
    // How many hosts reached the store.
    size_t GetAddedCount() const { return m_added; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    LRESULT OnWizardBack() override;
    void OnDestroy() override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static unsigned __stdcall ImportThreadProc(void* argument);
    static unsigned __stdcall StoreThreadProc(void* argument);
    void StartImport();
    void OnProgressEvents(const std::vector<ImportProgress>& events);
    void OnFinished();
    void StoreHosts();
    void OnHostsStored();
    void WatchLostNotices();
    void SetProgress(DWORD range, DWORD position);

    ImportWizardData& m_data;
    const ImportWizardContext& m_context;
    CImportHosts m_engine;
    // Declared after the engine: it waits for the worker before the engine goes.
    CWaitedThread m_worker;
    // The hosts on their way to the store and the store's answer for each; the store thread writes the answers.
    std::vector<CHost> m_hosts;
    std::vector<HRESULT> m_storeResults;
    UINT m_storeRun = 0;
    // Declared after what it works on: it is waited for before those go.
    CWaitedThread m_storer;
    bool m_ended = false;
    size_t m_added = 0;
};
