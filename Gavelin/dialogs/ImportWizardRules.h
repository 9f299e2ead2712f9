#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Host.h"

// The rules of the host import wizard that need no window.

// The wizard's pages, in order.
enum class ImportWizardPage { Start, Select, Option, Ready, Action, Finish };

// Where the wizard stands besides its page.
struct ImportWizardState {
    bool DomainsAnswered = false;  // the select page's domain search has ended
};

// The wizard buttons a page asks for when it is shown (PSWIZB_ flags). The select page offers only Back until its
// domain search has answered: the list holds nothing to choose yet. The progress page offers none: going back after
// the import has started is not possible, and it moves on by itself.
DWORD ImportWizardButtons(ImportWizardPage page, const ImportWizardState& state);

// Whether the list of containers is enabled: only when its radio button is chosen and it holds what the search found
// (before that it shows a placeholder, which is nothing to choose).
bool IsContainerListEnabled(bool chooseContainers, bool answered);

// What the select page's Next gives the import: Mode 0 (the computers around this one) or Mode 1 with the chosen
// containers in list order (name, empty comment). Nothing of the list counts before the search has answered.
struct ImportScope {
    DWORD Mode = 0;
    std::vector<std::pair<std::wstring, std::wstring>> Containers;
};
ImportScope ChooseImportScope(bool chooseContainers, bool answered, const std::vector<std::wstring>& selected);

// Adds the imported hosts to the store one by one, in order, through addHost. A host whose display name the folder
// already holds is skipped without a word; every other failure leaves that host out and the rest go on. Answers the
// first failure of the other kind (S_OK when there was none) and counts the hosts added.
HRESULT AddImportedHosts(std::vector<CHost>& hosts, const std::function<HRESULT(CHost&)>& addHost, size_t& added);

// The progress page's answer to Cancel: before the import has ended the wizard stays open and the worker is told to
// stop; afterwards the wizard may close.
enum class ImportCancelAnswer { StopWorkerAndStay, Close };
ImportCancelAnswer AnswerImportCancel(bool importEnded);
