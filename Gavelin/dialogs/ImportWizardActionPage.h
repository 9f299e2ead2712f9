#pragma once
#include "ImportHosts.h"
#include "ImportWizardContext.h"
#include "WaitedThread.h"

#include "ui/PropertySheet.h"

#include <vector>

// The import wizard's progress page: it runs the import engine on a worker thread of its own, shows its progress, and
// adds the hosts it built to the store once the worker has finished.
class CImportWizardActionPage : public CPropertyPage {
public:
    CImportWizardActionPage(ImportWizardData& data, const ImportWizardContext& context);
    ~CImportWizardActionPage() override;

    // Whether the worker has finished and its end has been handled (the hosts added, or dropped after a cancel).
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
    void StartImport();
    void OnProgressEvents(const std::vector<ImportProgress>& events);
    void OnFinished();
    void AddHostsToStore();
    void WatchLostNotices();
    void SetProgress(DWORD range, DWORD position);

    ImportWizardData& m_data;
    const ImportWizardContext& m_context;
    CImportHosts m_engine;
    // Declared after the engine: it waits for the worker before the engine goes.
    CWaitedThread m_worker;
    bool m_ended = false;
    size_t m_added = 0;
};
