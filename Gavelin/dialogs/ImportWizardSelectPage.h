#pragma once
#include "ImportHosts.h"
#include "WaitedThread.h"

#include "base/CriticalSection.h"
#include "ui/PropertySheet.h"

#include <string>
#include <vector>

// The import wizard's choice of scope: the computers around this one, or those of chosen domains and workgroups. The
// domains and workgroups are searched on a thread of the page's own while the page is open.
class CImportWizardSelectPage : public CPropertyPage {
public:
    explicit CImportWizardSelectPage(ImportWizardData& data);
    ~CImportWizardSelectPage() override;

    // Whether the domain search has answered (and the list shows what it found).
    bool IsSearchAnswered() const { return m_answered; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnQueryCancel() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    void OnDestroy() override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static unsigned __stdcall DomainSearchThreadProc(void* argument);
    void SearchDomains();
    void OnDomainsReady(HRESULT hr);
    void ShowContainers(const std::vector<std::wstring>& names);
    void UpdateListEnabling();
    bool ChoosesContainers() const;
    std::vector<std::wstring> SelectedNames() const;
    bool IsCurrentPage() const;

    ImportWizardData& m_data;
    bool m_answered = false;
    // Written by the search thread before it posts WM_IMPORT_DOMAINS_READY.
    CriticalSection m_searchLock;
    NetworkComputerList m_found;
    HWND m_searchWindow = nullptr;  // set before the thread starts, read by it
    CWaitedThread m_search;
};
