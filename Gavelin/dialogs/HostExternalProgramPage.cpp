/*
 * Edits the ordered list of external programs attached to a host. m_programs holds the entries and
 * the list view mirrors them row for row: add, edit and move change the entries and refill the
 * list, while delete removes the one row. Each of them marks the page modified and updates the
 * buttons. Entries come from the store's program catalogue through the selection dialog. Only a
 * sheet with exactly one host starts from that host's entries and writes them back on apply; with
 * several hosts the list starts empty.
 */
#include "HostExternalProgramPage.h"

#include "ExternalProgramSelectDlg.h"
#include "HostPropertySheet.h"
#include "res/Resource.h"

#include "ui/DpiInfo.h"

#include "store/GavelinDB.h"

#include "base/Guid.h"
#include "base/ResourceString.h"

#include <commctrl.h>

#include <utility>

CHostExternalProgramPage::CHostExternalProgramPage(CHostPropertySheet& sheet)
    : CHostPropertyPage(IDD_HOST_EXTERNAL_PROGRAM_PAGE, sheet)
{
}

CHostExternalProgramPage::ArrowBitmaps CHostExternalProgramPage::ArrowBitmapsForDpi(int snappedDpi, bool up)
{
    // Normal, pressed, disabled and hover by DPI set; the focused picture is the normal one.
    static const UINT upIds[5][4] = {
        {315, 317, 316, 243}, {235, 248, 239, 244}, {236, 249, 240, 245}, {237, 250, 241, 246}, {238, 251, 242, 247}};
    static const UINT downIds[5][4] = {
        {302, 304, 303, 226}, {218, 231, 222, 227}, {219, 232, 223, 228}, {220, 233, 224, 229}, {221, 234, 225, 230}};
    // Only an exact 120, 144 or 192 picks sets 1 to 3, and 240 or more picks set 4; anything else,
    // 96 or 168 for example, falls back to set 0.
    int set = 0;
    switch (snappedDpi) {
    case 120: set = 1; break;
    case 144: set = 2; break;
    case 192: set = 3; break;
    default: set = snappedDpi >= 240 ? 4 : 0; break;
    }
    const UINT* ids = up ? upIds[set] : downIds[set];
    return {ids[0], ids[1], ids[0], ids[2], ids[3]};
}

void CHostExternalProgramPage::SetUpArrow(CHoverBitmapButton& button, int id, bool up)
{
    const DpiInfo& dpi = GetDpiInfo();
    const ArrowBitmaps bitmaps = ArrowBitmapsForDpi(dpi.SnappedDpiX, up);
    if (!button.SubclassButton(GetItem(id))) return;
    // The other pictures are loaded only when the hover picture was.
    if (button.LoadHoverBitmap(bitmaps.Hover)) {
        button.LoadBitmaps(bitmaps.Normal, bitmaps.Pressed, bitmaps.Focused, bitmaps.Disabled);
    }
    // The button is 24 by 24 at 96 DPI and scales with the DPI: at 144 DPI it becomes 36 by 36.
    button.SizeTo(MulDiv(24, dpi.SnappedDpiX, 96), MulDiv(24, dpi.SnappedDpiY, 96));
}

BOOL CHostExternalProgramPage::OnInitDialog()
{
    CHostPropertyPage::OnInitDialog();
    SetUpArrow(m_up, IDC_HOST_PROGRAM_UP, true);
    SetUpArrow(m_down, IDC_HOST_PROGRAM_DOWN, false);

    CListViewCtrl list(GetItem(IDC_HOST_PROGRAM_LIST));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    RECT client = {};
    GetClientRect(list, &client);
    // The width left beside a vertical scroll bar is split into a third and two thirds: a
    // 400-pixel client with a 17-pixel bar leaves 382, giving columns of 127 and 255.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL) - 1;
    list.InsertColumns({
        {LoadResourceString(IDS_PROGRAM_TITLE_COLUMN), MulDiv(width, 1, 3)},
        {LoadResourceString(IDS_PROGRAM_PATH_COLUMN), MulDiv(width, 2, 3)},
    });
    if (Hosts().size() == 1) m_programs = Hosts()[0].ExternalProgramOrders;
    FillList();
    UpdateButtons();
    return TRUE;
}

void CHostExternalProgramPage::FillList()
{
    CListViewCtrl list(GetItem(IDC_HOST_PROGRAM_LIST));
    list.SetRedraw(false);
    list.DeleteAllRows();
    for (size_t i = 0; i < m_programs.size(); ++i) {
        ListViewRow row;
        row.Texts = {m_programs[i].Title, m_programs[i].ProgramPath};
        list.InsertRow(static_cast<int>(i), row);
        // DisplayOrder is renumbered from the position on every fill, so moves and edits keep it
        // in step with the rows.
        m_programs[i].DisplayOrder = static_cast<DWORD>(i);
    }
    list.SetRedraw(true);
}

int CHostExternalProgramPage::SelectedRow() const
{
    return static_cast<int>(
        SendDlgItemMessageW(m_hWnd, IDC_HOST_PROGRAM_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CHostExternalProgramPage::UpdateButtons()
{
    const bool selected = SelectedRow() >= 0;
    // Up and down stay enabled at the ends of the list; OnMove then returns without a change.
    for (int id : {IDC_HOST_PROGRAM_DELETE, IDC_HOST_PROGRAM_EDIT, IDC_HOST_PROGRAM_UP, IDC_HOST_PROGRAM_DOWN}) {
        EnableItem(id, selected);
    }
    // Add is disabled once the entries reach kMaxPrograms, and OnAdd checks the same limit again.
    EnableItem(IDC_HOST_PROGRAM_ADD, m_programs.size() < kMaxPrograms);
}

bool CHostExternalProgramPage::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case IDC_HOST_PROGRAM_ADD: OnAdd(); return true;
        case IDC_HOST_PROGRAM_DOWN: OnMove(1); return true;
        case IDC_HOST_PROGRAM_UP: OnMove(-1); return true;
        case IDC_HOST_PROGRAM_DELETE: OnDelete(); return true;
        case IDC_HOST_PROGRAM_EDIT: OnEdit(); return true;
        default: break;
        }
    }
    return CHostPropertyPage::OnCommand(id, notifyCode, control);
}

bool CHostExternalProgramPage::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom != IDC_HOST_PROGRAM_LIST) return CHostPropertyPage::OnNotify(header, result);
    if (header.code == NM_DBLCLK) {
        OnEdit();
    } else if (header.code == LVN_ITEMCHANGED) {
        UpdateButtons();
    } else {
        return false;
    }
    result = 0;
    return true;
}

bool CHostExternalProgramPage::ReadCatalogue(std::vector<CExternalProgram>& programs) const
{
    CGavelinDB* store = Context().Store;
    // False without a store or when reading fails; OnAdd and OnEdit then leave the entries
    // untouched.
    return store && SUCCEEDED(store->GetExternalPrograms(programs));
}

bool CHostExternalProgramPage::ChooseProgram(const std::vector<CExternalProgram>& programs, int& index)
{
    CExternalProgramSelectDlg dialog(programs, m_hWnd);
    dialog.m_selectedIndex = index;
    // A cancelled dialog, or one that ends with no selection, answers false and leaves index as it
    // was.
    if (dialog.DoModal() != IDOK || dialog.m_selectedIndex < 0) return false;
    index = dialog.m_selectedIndex;
    return true;
}

namespace {

// Copies the catalogue program's fields into the entry and leaves the entry's other fields,
// DisplayOrder among them, as they are.
void TakeProgram(CExternalProgramOrder& entry, const CExternalProgram& program)
{
    entry.Title = program.Title;
    entry.ProgramPath = program.ProgramPath;
    entry.WorkingDirectory = program.WorkingDirectory;
    entry.Description = program.Description;
    entry.ExternalProgramId = program.ExternalProgramId;
}

}  // namespace

void CHostExternalProgramPage::OnAdd()
{
    if (m_programs.size() >= kMaxPrograms) return;
    std::vector<CExternalProgram> catalogue;
    if (!ReadCatalogue(catalogue)) return;
    int index = -1;
    if (!ChooseProgram(catalogue, index)) return;
    CExternalProgramOrder entry;
    TakeProgram(entry, catalogue[index]);
    m_programs.push_back(entry);
    SetModified();
    FillList();
    UpdateButtons();
}

void CHostExternalProgramPage::OnEdit()
{
    const int row = SelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= m_programs.size()) return;
    std::vector<CExternalProgram> catalogue;
    if (!ReadCatalogue(catalogue)) return;
    int index = -1;
    // The catalogue program with the entry's id is preselected, the last one if several match;
    // when none does, the dialog opens on -1.
    for (size_t i = 0; i < catalogue.size(); ++i) {
        if (GuidEquals(catalogue[i].ExternalProgramId, m_programs[row].ExternalProgramId)) index = static_cast<int>(i);
    }
    if (!ChooseProgram(catalogue, index)) return;
    // The entry keeps its own id and place.
    TakeProgram(m_programs[row], catalogue[index]);
    SetModified();
    FillList();
    UpdateButtons();
}

void CHostExternalProgramPage::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= m_programs.size()) return;
    // The row is deleted directly instead of refilling the list, so rows and entries keep the same
    // indexes.
    SendDlgItemMessageW(m_hWnd, IDC_HOST_PROGRAM_LIST, LVM_DELETEITEM, row, 0);
    m_programs.erase(m_programs.begin() + row);
    SetModified();
    UpdateButtons();
}

void CHostExternalProgramPage::OnMove(int by)
{
    const int row = SelectedRow();
    const int other = row + by;
    if (row < 0 || other < 0 || static_cast<size_t>(row) >= m_programs.size() ||
        static_cast<size_t>(other) >= m_programs.size()) {
        return;
    }
    // Swapping the entries and refilling the list loses the selection, so the moved entry's new
    // row is selected again: moving row 2 up swaps it with row 1 and selects row 1.
    std::swap(m_programs[row], m_programs[other]);
    SetModified();
    FillList();
    CListViewCtrl list(GetItem(IDC_HOST_PROGRAM_LIST));
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, other, reinterpret_cast<LPARAM>(&state));
    UpdateButtons();
}

BOOL CHostExternalProgramPage::OnApply()
{
    // With several hosts, nothing this page edited is written to them.
    if (Hosts().size() == 1) Hosts()[0].ExternalProgramOrders = m_programs;
    return CHostPropertyPage::OnApply();
}
