/*
 * Window-free decisions of the import wizard: which buttons each page shows, when the container
 * list is usable, what scope Next yields, how host additions are counted and what Cancel does.
 */
#include "ImportWizardRules.h"

#include "model/ResultCodes.h"

#include <commctrl.h>
#include <prsht.h>

DWORD ImportWizardButtons(ImportWizardPage page, const ImportWizardState& state)
{
    switch (page) {
    case ImportWizardPage::Start:
        return PSWIZB_NEXT;
    case ImportWizardPage::Select:
        return state.DomainsAnswered ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK;
    case ImportWizardPage::Option:
    case ImportWizardPage::Ready:
        return PSWIZB_BACK | PSWIZB_NEXT;
    case ImportWizardPage::Action:
        return 0;
    case ImportWizardPage::Finish:
        return PSWIZB_FINISH;
    }
    // Reached only for a value outside the enum, which gets no buttons.
    return 0;
}

bool IsContainerListEnabled(bool chooseContainers, bool answered)
{
    return chooseContainers && answered;
}

ImportScope ChooseImportScope(bool chooseContainers, bool answered, const std::vector<std::wstring>& selected)
{
    ImportScope scope;
    // With neighbours chosen, the scope is Mode 0 with no containers. With containers chosen but
    // no answer yet, it is Mode 1 with still no containers, so the placeholder line is never taken
    // for a name.
    if (!chooseContainers) return scope;
    scope.Mode = 1;
    if (!answered) return scope;
    for (const std::wstring& name : selected) scope.Containers.emplace_back(name, std::wstring());
    return scope;
}

HRESULT AddImportedHosts(std::vector<CHost>& hosts, const std::function<HRESULT(CHost&)>& addHost, size_t& added)
{
    added = 0;
    HRESULT first = S_OK;
    for (CHost& host : hosts) {
        const HRESULT hr = addHost(host);
        if (SUCCEEDED(hr)) {
            ++added;
            continue;
        }
        // A computer imported before is the normal case of a second import, not a failure to report.
        if (hr == E_HOST_NAME_EXISTS) continue;
        // Only the first other failure is kept. For example, results S_OK, E_HOST_NAME_EXISTS,
        // E_FAIL, E_OUTOFMEMORY give added 1 and return E_FAIL.
        if (SUCCEEDED(first)) first = hr;
    }
    return first;
}

ImportCancelAnswer AnswerImportCancel(bool importEnded)
{
    return importEnded ? ImportCancelAnswer::Close : ImportCancelAnswer::StopWorkerAndStay;
}
