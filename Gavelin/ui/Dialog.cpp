/*
 * Runs the program's dialogs on top of the platform's dialog manager. StaticDialogProc ties each
 * window to its CDialog at WM_INITDIALOG, gives ReflectToChild the first say, and hands the rest
 * to the virtual DialogProc, which dispatches to the On handlers. DoModal creates the window under
 * the modal owner and runs the thread's message loop until EndDialog sets m_ended or destruction
 * clears m_hWnd. Create leaves the window up and registers the dialog as a message filter, so
 * keyboard navigation runs through PreTranslateMessage. Bound fields are loaded in OnInitDialog
 * and stored in OnOK; a refused field is reported and focused, and the dialog stays open.
 */
#include "Dialog.h"

#include "GuiApp.h"
#include "MessageBoxSeam.h"
#include "base/ResourceString.h"

#include <commctrl.h>

#include <vector>

namespace {

// One hook per thread, so each thread's tests see only the dialogs initialised on that thread.
thread_local CDialog::InitHook t_initHook;

}  // namespace

// A null module falls back to the executable's own handle.
CDialog::CDialog(UINT templateId, HWND parent, HMODULE module)
    : m_templateId(templateId), m_parent(parent), m_module(module ? module : GetModuleHandleW(nullptr))
{
}

CDialog::~CDialog()
{
    // Destroyed here, while the object is still a dialog: the window's last messages reach DialogProc.
    DestroyWindow();
    // Create and DoModal register this dialog with the thread's loop; it is taken out here only if
    // it is still registered.
    if (m_filterAdded) CMessageLoop::ForThread().RemoveFilter(this);
}

void CDialog::SetInitHook(InitHook hook)
{
    t_initHook = std::move(hook);
}

// The end state is reset before creation because WM_INITDIALOG, which runs inside
// CreateDialogParamW, may already call EndDialog; this pointer travels as the creation parameter
// that StaticDialogProc attaches.
HWND CDialog::CreateWindowFor(HWND owner)
{
    m_ended = false;
    m_result = -1;
    return CreateDialogParamW(m_module, MAKEINTRESOURCEW(m_templateId), owner, StaticDialogProc,
                              reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create(HWND parent)
{
    // One window per object at a time: a second Create while one is open fails and leaves the open
    // one alone.
    if (m_hWnd) return false;
    if (parent) m_parent = parent;
    m_modal = false;
    if (!CreateWindowFor(GetDialogOwner(m_parent))) return false;
    CMessageLoop::ForThread().AddFilter(this);
    m_filterAdded = true;
    return true;
}

INT_PTR CDialog::DoModal()
{
    // Answers -1, the same as a failed creation, when this object already has a window.
    if (m_hWnd) return -1;
    HWND owner = GetModalOwner(m_parent);
    // The owner (and through it the program) takes no input while the dialog is open, its initialisation included.
    CModalOwnerHold hold(owner);
    m_modal = true;
    HWND window = CreateWindowFor(owner);
    if (!window) {
        m_modal = false;
        return -1;
    }
    // OnInitDialog or the init hook can end the dialog at once; the window is then never shown and
    // no loop runs.
    if (!m_ended) {
        ShowWindow(window, SW_SHOW);
        CMessageLoop::ForThread().AddFilter(this);
        m_filterAdded = true;
        // The loop also stops when the window goes away by itself, since WM_NCDESTROY clears
        // m_hWnd in StaticDialogProc.
        CMessageLoop::ForThread().RunUntil([this] { return m_ended || !m_hWnd; });
        CMessageLoop::ForThread().RemoveFilter(this);
        m_filterAdded = false;
    }
    // The hold is given the dialog's window (null if it has already gone) before that window is
    // destroyed.
    hold.GiveBack(m_hWnd);
    DestroyWindow();
    m_modal = false;
    // IDOK, IDCANCEL, EndDialog's value, or -1 when an exception in the procedure gave the dialog
    // up.
    return m_result;
}

void CDialog::EndDialog(INT_PTR result)
{
    m_result = result;
    m_ended = true;
    // A modal dialog only records the end here, and DoModal's loop notices m_ended and destroys
    // the window itself; a modeless one is torn down at once, its filter first.
    if (!m_modal) {
        if (m_filterAdded) {
            CMessageLoop::ForThread().RemoveFilter(this);
            m_filterAdded = false;
        }
        DestroyWindow();
    }
}

BOOL CDialog::OnInitDialog()
{
    LoadFields();
    return TRUE;
}

void CDialog::OnOK()
{
    // StoreFields has already reported the refused field, so the dialog stays open with the user's
    // input as typed.
    if (!StoreFields()) return;
    EndDialog(IDOK);
}

void CDialog::LoadFields()
{
    if (!m_fields) return;
    // Filling the controls raises their change notifications, which are no change of the user's.
    m_loadingFields = true;
    m_fields->Load(m_hWnd);
    m_loadingFields = false;
}

bool CDialog::CheckFields()
{
    // A dialog without bound fields checks nothing and answers with a default FieldError.
    FieldError error = m_fields ? m_fields->Check(m_hWnd) : FieldError();
    if (error) ReportFieldError(error);
    return !error;
}

bool CDialog::StoreFields()
{
    FieldError error = m_fields ? m_fields->Store(m_hWnd) : FieldError();
    if (error) ReportFieldError(error);
    return !error;
}

void CDialog::ReportFieldError(const FieldError& error)
{
    // The box is modal and returns once closed, so the focus set below lands on the control and
    // not on the box.
    ShowMessage(error.messageId, MB_OK);
    HWND control = GetItem(error.controlId);
    if (!control) return;
    SetFocus(control);
    // An edit is selected whole, ready to be typed over; an address typed in part goes on at its first blank part.
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    if (lstrcmpiW(className, L"Edit") == 0) SendMessageW(control, EM_SETSEL, 0, -1);
    if (lstrcmpiW(className, WC_IPADDRESSW) == 0) {
        // A negative answer leaves the focus on the address control as a whole.
        if (const int part = FirstBlankAddressPart(control); part >= 0) SendMessageW(control, IPM_SETFOCUS, part, 0);
    }
}

bool CDialog::IsUserFieldChange(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // LoadFields sets m_loadingFields, so notifications raised while the controls are being filled
    // are never taken as edits.
    if (!m_fields || m_loadingFields) return false;
    // A nonzero lParam marks a control's notification; menu and accelerator commands carry zero
    // and are never field changes.
    if (message == WM_COMMAND && lParam) return m_fields->IsChange(LOWORD(wParam), HIWORD(wParam));
    if (message == WM_NOTIFY) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        return m_fields->IsChange(static_cast<int>(header.idFrom), header.code);
    }
    return false;
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialog::OnCommand(UINT id, UINT, HWND)
{
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

bool CDialog::OnNotify(NMHDR&, LRESULT&)
{
    return false;
}

void CDialog::OnDestroy() {}

INT_PTR CDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // OnInitDialog's answer goes back to the dialog manager: TRUE lets it focus the first
        // control, FALSE means the handler set the focus itself.
        BOOL focus = OnInitDialog();
        // Marked once initialised, so that a driver never finds a dialog still filling its controls.
        SetPropW(m_hWnd, kDialogTemplateProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(m_templateId)));
        // The hook may end the dialog; DoModal then finds m_ended set and skips its loop.
        if (t_initHook) t_initHook(*this);
        return focus;
    }
    case WM_COMMAND:
        // For WM_COMMAND the procedure answers only whether the message was handled.
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(*reinterpret_cast<NMHDR*>(lParam), result)) return FALSE;
        // A dialog procedure cannot return a message's result directly; when it answers TRUE, the
        // dialog manager reads the result from DWLP_MSGRESULT.
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}

bool CDialog::PreTranslateMessage(MSG& message)
{
    // The filter may still be registered after the window has gone, as in DoModal between the end
    // of the loop and RemoveFilter.
    if (!m_hWnd || !IsWindow(m_hWnd)) return false;
    // Only messages for this dialog or its controls go to IsDialogMessageW, which takes Tab, the
    // arrows, Enter and Escape; the rest pass on.
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd)) return false;
    return IsDialogMessageW(m_hWnd, &message) != FALSE;
}

INT_PTR CALLBACK CDialog::StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_INITDIALOG's lParam is the object pointer that CreateWindowFor passed to
    // CreateDialogParamW.
    if (message == WM_INITDIALOG) AttachObject(window, reinterpret_cast<CDialog*>(lParam));
    auto* dialog = static_cast<CDialog*>(FromHandle(window));
    if (!dialog) return FALSE;
    INT_PTR answer = FALSE;
    try {
        LRESULT reflected = 0;
        // When ReflectToChild answers, its result goes out through DWLP_MSGRESULT and the dialog's
        // own procedure is not called.
        if (ReflectToChild(window, message, wParam, lParam, reflected)) {
            SetWindowLongPtrW(window, DWLP_MSGRESULT, reflected);
            answer = TRUE;
        } else {
            answer = dialog->DialogProc(message, wParam, lParam);
        }
    } catch (...) {
        // Unwinding through the dialog manager would end the program; give the dialog up instead.
        dialog->m_result = -1;
        dialog->m_ended = true;
        // A modal dialog's window is left for DoModal, whose loop stops on m_ended.
        if (!dialog->m_modal) ::DestroyWindow(window);
        answer = FALSE;
    }
    // WM_NCDESTROY is the window's last message: the object is detached and marked ended, so
    // DoModal's loop and the destructor both see that there is no window.
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kDialogTemplateProperty);
        DetachObject(window);
        dialog->m_hWnd = nullptr;
        dialog->m_ended = true;
    }
    return answer;
}

std::wstring CDialog::GetItemText(int id) const
{
    HWND item = GetItem(id);
    if (!item) return std::wstring();
    // One more character for the terminator; n may come out shorter, and only n characters are
    // kept.
    std::vector<wchar_t> buffer(GetWindowTextLengthW(item) + 1);
    int n = GetWindowTextW(item, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), n > 0 ? n : 0);
}

void CDialog::SetItemText(int id, const std::wstring& text)
{
    SetDlgItemTextW(m_hWnd, id, text.c_str());
}

bool CDialog::GetItemUInt(int id, UINT& value) const
{
    BOOL ok = FALSE;
    // An unsigned read: a blank edit, or one holding anything but a number in range, leaves ok
    // FALSE.
    UINT read = GetDlgItemInt(m_hWnd, id, &ok, FALSE);
    if (!ok) return false;
    value = read;
    return true;
}

void CDialog::SetItemUInt(int id, UINT value)
{
    SetDlgItemInt(m_hWnd, id, value, FALSE);
}

bool CDialog::IsItemChecked(int id) const
{
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

int CDialog::GetItemCheck(int id) const
{
    switch (IsDlgButtonChecked(m_hWnd, id)) {
    case BST_CHECKED: return 1;
    case BST_INDETERMINATE: return 2;
    default: return 0;
    }
}

void CDialog::CheckItem(int id, int check)
{
    // 2 becomes indeterminate and any other nonzero becomes checked, so CheckItem(id,
    // GetItemCheck(id)) gives back the same state.
    CheckDlgButton(m_hWnd, id, check == 2 ? BST_INDETERMINATE : check ? BST_CHECKED : BST_UNCHECKED);
}

int CDialog::GetCheckedRadio(int first, int last) const
{
    for (int id = first; id <= last; ++id) {
        // The scan stops at the first checked button: with 1001..1003 and 1002 checked, the answer
        // is 1002.
        if (IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    }
    return 0;
}

void CDialog::CheckRadio(int first, int last, int checked)
{
    CheckRadioButton(m_hWnd, first, last, checked);
}

void CDialog::EnableItem(int id, bool enabled)
{
    EnableWindow(GetItem(id), enabled ? TRUE : FALSE);
}

void CDialog::ShowItem(int id, bool shown)
{
    ShowWindow(GetItem(id), shown ? SW_SHOW : SW_HIDE);
}

void CDialog::LimitItemText(int id, UINT characters)
{
    SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, characters, 0);
}

int CDialog::AddComboItem(int id, const std::wstring& text, LPARAM data)
{
    LRESULT index = SendDlgItemMessageW(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // CB_ERR and CB_ERRSPACE are negative, so a failed add sets no data and answers -1.
    if (index < 0) return -1;
    SendDlgItemMessageW(m_hWnd, id, CB_SETITEMDATA, index, data);
    return static_cast<int>(index);
}

int CDialog::GetComboSelection(int id) const
{
    return static_cast<int>(SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0));
}

void CDialog::SetComboSelection(int id, int index)
{
    SendDlgItemMessageW(m_hWnd, id, CB_SETCURSEL, index, 0);
}

LPARAM CDialog::GetComboItemData(int id, int index) const
{
    return SendDlgItemMessageW(m_hWnd, id, CB_GETITEMDATA, index, 0);
}

int CDialog::AddListItem(int id, const std::wstring& text, LPARAM data)
{
    LRESULT index = SendDlgItemMessageW(m_hWnd, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) return -1;
    SendDlgItemMessageW(m_hWnd, id, LB_SETITEMDATA, index, data);
    return static_cast<int>(index);
}

int CDialog::GetListSelection(int id) const
{
    // LB_ERR (-1) when nothing is selected.
    return static_cast<int>(SendDlgItemMessageW(m_hWnd, id, LB_GETCURSEL, 0, 0));
}

LPARAM CDialog::GetListItemData(int id, int index) const
{
    return SendDlgItemMessageW(m_hWnd, id, LB_GETITEMDATA, index, 0);
}

bool CDialog::GetIpAddress(int id, DWORD& address) const
{
    DWORD value = 0;
    // IPM_GETADDRESS answers how many fields are filled in; only 4 counts as a whole address,
    // though the address is written back either way.
    LRESULT filled = SendDlgItemMessageW(m_hWnd, id, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value));
    address = value;
    return filled == 4;
}

void CDialog::SetIpAddress(int id, DWORD address)
{
    SendDlgItemMessageW(m_hWnd, id, IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}

void CDialog::SetUpDownRange(int id, int low, int high)
{
    // The 32-bit message, so ranges beyond 16 bits are kept; low goes in wParam and high in
    // lParam.
    SendDlgItemMessageW(m_hWnd, id, UDM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

int CDialog::GetUpDownPos(int id) const
{
    return static_cast<int>(SendDlgItemMessageW(m_hWnd, id, UDM_GETPOS32, 0, 0));
}

void CDialog::SetUpDownPos(int id, int pos)
{
    SendDlgItemMessageW(m_hWnd, id, UDM_SETPOS32, 0, pos);
}

int CDialog::ShowMessage(UINT stringId, UINT type)
{
    return ShowMessage(LoadResourceString(stringId), type);
}

int CDialog::ShowMessage(const std::wstring& text, UINT type)
{
    return ShowMessageBox(GetModalOwner(m_hWnd), text, GetAppName(), type);
}
