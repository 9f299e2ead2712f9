/*
 * Lists the store's external programs and adds, edits or deletes them in the store at once. Each
 * row carries its program's id, which edit and delete read back. After every successful store
 * change, FillList reads the whole list again. A store failure, or a null store, shows the error
 * box with one of the message ids below.
 */
#include "ExternalProgramListDlg.h"

#include "ErrorMessageBox.h"
#include "ExternalProgramDlg.h"
#include "res/Resource.h"

#include "store/GavelinDB.h"
#include "model/ResultCodes.h"

#include "base/ResourceString.h"

#include <commctrl.h>

namespace {

// Message ids passed to ShowErrorMessage; the box shows them as its [MSG] number.
constexpr UINT kAddFailed = 13003;
constexpr UINT kDeleteFailed = 13009;
constexpr UINT kReadFailed = 13015;
constexpr UINT kListFailed = 13016;
constexpr UINT kUpdateFailed = 13032;

}  // namespace

CExternalProgramListDlg::CExternalProgramListDlg(CGavelinDB* store, HWND parent)
    : CDialog(IDD_EXTERNAL_PROGRAM_LIST, parent), m_store(store)
{
}

BOOL CExternalProgramListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassList(GetItem(IDC_EXTERNAL_PROGRAM_LIST));
    CListViewCtrl list = m_list.List();
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    RECT client = {};
    GetClientRect(list, &client);
    // The three columns split the width, less a vertical scroll bar, 3:5:4 through MulDiv; with
    // 360 px they get 90, 150 and 120.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    list.InsertColumns({
        {LoadResourceString(IDS_PROGRAM_TITLE_COLUMN), MulDiv(width, 3, 12)},
        {LoadResourceString(IDS_PROGRAM_PATH_COLUMN), MulDiv(width, 5, 12)},
        {LoadResourceString(IDS_PROGRAM_COMMENT_COLUMN), MulDiv(width, 4, 12)},
    });
    FillList();
    UpdateButtons();
    return TRUE;
}

void CExternalProgramListDlg::FillList()
{
    std::vector<CExternalProgram> programs;
    // A null store fails like a store error: the list error is shown and the rows are left
    // unchanged.
    HRESULT hr = m_store ? m_store->GetExternalPrograms(programs) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kListFailed, hr);
        return;
    }
    CListViewCtrl list = m_list.List();
    list.SetRedraw(false);
    m_list.DeleteAllItems();
    for (const CExternalProgram& program : programs) {
        m_list.AddItem({program.Title, program.ProgramPath, program.Description}, program.ExternalProgramId);
    }
    list.SetRedraw(true);
}

void CExternalProgramListDlg::UpdateButtons()
{
    const bool selected = m_list.GetSelectedRow() >= 0;
    EnableItem(IDC_EXTERNAL_PROGRAM_DELETE, selected);
    EnableItem(IDC_EXTERNAL_PROGRAM_EDIT, selected);
}

bool CExternalProgramListDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case IDC_EXTERNAL_PROGRAM_ADD: OnAdd(); return true;
        case IDC_EXTERNAL_PROGRAM_EDIT: OnEdit(); return true;
        case IDC_EXTERNAL_PROGRAM_DELETE: OnDelete(); return true;
        default: break;
        }
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

bool CExternalProgramListDlg::OnNotify(NMHDR& header, LRESULT& result)
{
    // Notifications from other controls go to the base class; list notifications other than item
    // change and double-click are answered false here.
    if (header.idFrom != IDC_EXTERNAL_PROGRAM_LIST) return CDialog::OnNotify(header, result);
    if (header.code == LVN_ITEMCHANGED) {
        UpdateButtons();
    } else if (header.code == NM_DBLCLK) {
        // A double-click on empty space (iItem -1) does not open an edit.
        if (reinterpret_cast<const NMITEMACTIVATE&>(header).iItem >= 0) OnEdit();
    } else {
        return false;
    }
    result = 0;
    return true;
}

void CExternalProgramListDlg::OnAdd()
{
    std::vector<CExternalProgram> programs;
    // The read runs first, so a missing or failing store is reported before the edit dialog opens,
    // and the add below never reaches a null m_store.
    HRESULT hr = m_store ? m_store->GetExternalPrograms(programs) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kReadFailed, hr);
        return;
    }
    CExternalProgram program;
    CExternalProgramDlg dialog(&program, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    hr = m_store->AddExternalProgram(program);
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kAddFailed, hr);
        return;
    }
    FillList();
    UpdateButtons();
}

void CExternalProgramListDlg::OnEdit()
{
    const int row = m_list.GetSelectedRow();
    if (row < 0) return;
    CExternalProgram program;
    // The program is read fresh from the store by the id kept with the row, not from the row's
    // texts.
    HRESULT hr = m_store ? m_store->GetExternalProgram(m_list.GetItemId(row), program) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kReadFailed, hr);
        return;
    }
    CExternalProgramDlg dialog(&program, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    hr = m_store->UpdateExternalProgram(program);
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kUpdateFailed, hr);
        return;
    }
    FillList();
    UpdateButtons();
}

void CExternalProgramListDlg::OnDelete()
{
    const int row = m_list.GetSelectedRow();
    if (row < 0) return;
    // Nothing is deleted unless the user answers Yes.
    if (ShowMessage(IDS_DELETE_EXTERNAL_PROGRAM, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    HRESULT hr = m_store ? m_store->DeleteExternalProgram(m_list.GetItemId(row)) : E_DATABASE_NOT_AVAILABLE;
    if (FAILED(hr)) {
        ShowErrorMessage(m_hWnd, kDeleteFailed, hr);
        return;
    }
    // The row is removed and the list then reloaded, leaving the rows as the store now holds them.
    m_list.DeleteItem(row);
    FillList();
    UpdateButtons();
}
