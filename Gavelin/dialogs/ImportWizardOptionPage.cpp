/*
 * A wizard page where the user picks the groups and the folder that imported hosts receive, both
 * written into the shared ImportWizardData. The groups appear in a read-only text field bound at
 * construction, and LoadFields refreshes it after the group dialog returns. The folder appears as
 * a path read from the store when the dialog opens and after each change. Folders are chosen
 * through the context's optional ChooseFolder callback, and the change button is disabled when no
 * callback is given.
 */
#include "ImportWizardOptionPage.h"

#include "ErrorMessageBox.h"
#include "GavelinGroupSelectDlg.h"
#include "ImportWizardRules.h"
#include "model/Group.h"
#include "model/ResultCodes.h"
#include "res/Resource.h"
#include "store/GavelinDB.h"

namespace {

constexpr UINT kFolderPathFailure = 13017;

FieldTable<ImportWizardData> OptionFields()
{
    // The field is show-only and its store lambda does nothing, so storing the fields never writes
    // the letters back into GroupFlag.
    return {TextField<ImportWizardData>(
                IDC_IMPORT_GROUPS, [](const ImportWizardData& data) { return GroupFlagToLetters(data.GroupFlag); },
                [](ImportWizardData&, const std::wstring&) {})
                .ShowOnly()};
}

}  // namespace

CImportWizardOptionPage::CImportWizardOptionPage(ImportWizardData& data, const ImportWizardContext& context)
    : CPropertyPage(IDD_IMPORT_WIZARD_OPTION), m_data(data), m_context(context)
{
    SetHeader(IDS_IMPORT_OPTION_TITLE);
    BindFields(OptionFields(), m_data);
}

BOOL CImportWizardOptionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    EnableItem(IDC_IMPORT_FOLDER_CHANGE, static_cast<bool>(m_context.ChooseFolder));
    ShowFolderPath();
    return TRUE;
}

BOOL CImportWizardOptionPage::OnSetActive()
{
    SetWizardButtons(ImportWizardButtons(ImportWizardPage::Option, {}));
    return TRUE;
}

bool CImportWizardOptionPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    switch (id) {
    case IDC_IMPORT_GROUPS_CHANGE:
        if (notifyCode != BN_CLICKED) return false;
        OnChangeGroups();
        return true;
    case IDC_IMPORT_FOLDER_CHANGE:
        if (notifyCode != BN_CLICKED) return false;
        OnChangeFolder();
        return true;
    default:
        return CPropertyPage::OnCommand(id, notifyCode, control);
    }
}

void CImportWizardOptionPage::OnChangeGroups()
{
    // The choice starts from no group each time, whatever was chosen before.
    CGavelinGroupSelectDlg dialog(m_context.Store, m_hWnd);
    dialog.m_groupMask = 0;
    if (dialog.DoModal() != IDOK) return;
    m_data.GroupFlag = dialog.m_groupMask;
    LoadFields();
}

void CImportWizardOptionPage::OnChangeFolder()
{
    GUID folderId = m_data.FolderId;
    // Stops when no chooser is set or the chooser answers false; the local copy means m_data
    // changes only after a true answer.
    if (!m_context.ChooseFolder || !m_context.ChooseFolder(m_hWnd, folderId)) return;
    m_data.FolderId = folderId;
    ShowFolderPath();
}

void CImportWizardOptionPage::ShowFolderPath()
{
    std::wstring path;
    CGavelinDB* store = m_context.Store;
    // A missing store is handled like a failed lookup: the error box appears and the folder text
    // is emptied rather than left stale.
    const HRESULT hr = store ? store->GetFolderPath(m_data.FolderId, path) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kFolderPathFailure, hr);
        path.clear();
    }
    SetItemText(IDC_IMPORT_FOLDER, path);
}
