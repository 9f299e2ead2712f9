// A stand-in for the GUI program in the end-to-end driver's own test: a main window with the program's window
// property, a tree and a list, and commands that open what the driver must reach in another process: a modal dialog
// with every kind of control, a property sheet whose second page checks its input, a wizard, a message box. Each ends
// by adding a row (command, outcome) to the main list, which the test reads back.
#include "FakeGuiResource.h"
#include "ui/Dialog.h"
#include "ui/FrameWnd.h"
#include "ui/GuiApp.h"
#include "ui/MessageBoxSeam.h"
#include "ui/MessageLoop.h"
#include "ui/PropertySheet.h"
#include "base/AddressText.h"

#include <commctrl.h>

#include <string>

namespace {

// Builds the main window in wWinMain, tags it with a window property, fills a tree and a
// two-column report list, then runs the thread's message loop. Each FakeFrame command opens
// something modal and, once it returns, appends one row: the command's name in the first column
// and its outcome in the second ("cancel" when it was dismissed). HostDialog builds its outcome as
// one "key=value;..." string in OnOK. The sheet's pages share one SheetValues, and the wizard's
// pages share one name string, both by reference, so what the frame prints after DoModal is
// whatever the pages wrote before the sheet closed.
const wchar_t kProperty[] = L"{34908F30-5C15-4079-9EB5-B35180F32D8C}";

// The new row goes at the index equal to the current count, so rows stay in the order they were
// added. The second column is then set on the index the insert returned.
void AddListRow(HWND list, const std::wstring& first, const std::wstring& second)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(first.c_str());
    int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    item.iSubItem = 1;
    item.pszText = const_cast<wchar_t*>(second.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// Returns the new node so callers can hang children under it. TVI_LAST keeps siblings in the order
// they were inserted.
HTREEITEM AddTreeNode(HWND tree, HTREEITEM parent, const wchar_t* text)
{
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Both columns are 100 pixels wide; the second reuses the same structure with only its text
// changed.
void AddListColumns(HWND list, const wchar_t* first, const wchar_t* second)
{
    LVCOLUMNW column = {LVCF_TEXT | LVCF_WIDTH, 0, 100, const_cast<wchar_t*>(first)};
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<wchar_t*>(second);
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
}

// Every kind of control the driver handles. OK refuses an empty name with a message box and stays open; the address
// takes input only for the agent method.
class HostDialog : public CDialog {
public:
    explicit HostDialog(HWND parent) : CDialog(IDD_FAKE_HOST, parent) {}
    // Set only by OnOK when it accepts, and read by the frame only after DoModal returned IDOK.
    std::wstring result;

    BOOL OnInitDialog() override
    {
        AddComboItem(IDC_FAKE_COMMAND, L"ping");
        AddComboItem(IDC_FAKE_COMMAND, L"notepad");
        for (const wchar_t* kind : {L"サーバー", L"クライアント", L"仮想マシン"}) AddComboItem(IDC_FAKE_KIND, kind);
        for (const wchar_t* group : {L"A 営業部", L"B", L"C"}) AddListItem(IDC_FAKE_GROUPS, group);
        // The wake-on-LAN button starts checked, so the address starts disabled to match it.
        CheckRadio(IDC_FAKE_WOL, IDC_FAKE_AGENT, IDC_FAKE_WOL);
        EnableItem(IDC_FAKE_ADDRESS, false);
        HWND rows = GetItem(IDC_FAKE_ROWS);
        AddListColumns(rows, L"名前", L"状態");
        AddListRow(rows, L"pc-1", L"オン");
        AddListRow(rows, L"pc-2", L"オフ");
        AddListRow(rows, L"pc-3", L"不明");
        HWND folders = GetItem(IDC_FAKE_FOLDERS);
        HTREEITEM top = AddTreeNode(folders, TVI_ROOT, L"/");
        // The inner call puts "東京" under the root; the outer one hangs "3F" under it, which gives
        // the tree a second level.
        AddTreeNode(folders, AddTreeNode(folders, top, L"東京"), L"3F");
        AddTreeNode(folders, top, L"大阪");
        return TRUE;
    }

    bool OnCommand(UINT id, UINT code, HWND control) override
    {
        if (id == IDC_FAKE_KIND && code == CBN_SELCHANGE) {
            int index = GetComboSelection(IDC_FAKE_KIND);
            // An index below zero means nothing is selected, which clears the echo instead of
            // reading the text of item -1.
            SetItemText(IDC_FAKE_KIND_ECHO, index < 0 ? L"" : ComboText(IDC_FAKE_KIND, index));
            return true;
        }
        if ((id == IDC_FAKE_WOL || id == IDC_FAKE_AGENT) && code == BN_CLICKED) {
            // Both radio buttons land here. The address follows the agent button's checked state,
            // not which button was clicked.
            EnableItem(IDC_FAKE_ADDRESS, IsItemChecked(IDC_FAKE_AGENT));
            return true;
        }
        return CDialog::OnCommand(id, code, control);
    }

    bool OnNotify(NMHDR& header, LRESULT& result) override
    {
        // The address as the dialog sees it after every field change, as a dialog that derives a name from it would.
        if (header.idFrom == IDC_FAKE_ADDRESS && header.code == IPN_FIELDCHANGED) {
            DWORD address = 0;
            GetIpAddress(IDC_FAKE_ADDRESS, address);
            SetItemText(IDC_FAKE_ADDRESS_ECHO, FormatIPv4Address(address));
            result = 0;
            return true;
        }
        // The folder as the dialog hears of a click on it.
        if (header.idFrom == IDC_FAKE_FOLDERS && header.code == TVN_SELCHANGEDW) {
            // Works on a copy of itemNew with the mask narrowed to text, so TVM_GETITEMW fills the
            // local 64-character buffer.
            TVITEMW item = reinterpret_cast<NMTREEVIEWW&>(header).itemNew;
            wchar_t text[64] = {};
            item.mask = TVIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(header.hwndFrom, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            SetItemText(IDC_FAKE_FOLDER_ECHO, text);
            result = 0;
            return true;
        }
        return CDialog::OnNotify(header, result);
    }

    void OnOK() override
    {
        std::wstring name = GetItemText(IDC_FAKE_NAME);
        // Returning without EndDialog leaves the dialog open behind the warning, so the driver can
        // fill the name and press OK again.
        if (name.empty()) {
            ShowMessage(L"名前を入力してください。", MB_OK | MB_ICONWARNING);
            return;
        }
        std::wstring groups;
        int count = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_FAKE_GROUPS, LB_GETCOUNT, 0, 0));
        // Joins the selected groups with "+". For example, selecting "A 営業部" and "C" gives "A
        // 営業部+C"; selecting none leaves the value empty.
        for (int i = 0; i < count; ++i) {
            if (SendDlgItemMessageW(m_hWnd, IDC_FAKE_GROUPS, LB_GETSEL, i, 0) > 0) {
                groups += (groups.empty() ? L"" : L"+") + ListText(IDC_FAKE_GROUPS, i);
            }
        }
        DWORD address = 0;
        GetIpAddress(IDC_FAKE_ADDRESS, address);
        int kind = GetComboSelection(IDC_FAKE_KIND);
        // Starting from -1 searches from the first item. When no row is selected the answer is -1,
        // reported as "row=-1".
        int row = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_FAKE_ROWS, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                       LVNI_SELECTED));
        // The value is 1 or 0 for "resident", and "agent" or "wol" for "method" depending on the
        // radio pair. "kind" is empty when no kind was chosen.
        result = L"name=" + name + L";command=" + GetItemText(IDC_FAKE_COMMAND) +
                 L";kind=" + (kind < 0 ? L"" : ComboText(IDC_FAKE_KIND, kind)) + L";groups=" + groups +
                 L";resident=" + std::to_wstring(GetItemCheck(IDC_FAKE_RESIDENT)) +
                 L";method=" + (IsItemChecked(IDC_FAKE_AGENT) ? L"agent" : L"wol") +
                 L";address=" + FormatIPv4Address(address) + L";row=" + std::to_wstring(row);
        EndDialog(IDOK);
    }

private:
    // Both helpers read into a zeroed 128-character buffer, so the result is empty if the control
    // writes nothing.
    std::wstring ComboText(int id, int index) const
    {
        wchar_t text[128] = {};
        SendDlgItemMessageW(m_hWnd, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::wstring ListText(int id, int index) const
    {
        wchar_t text[128] = {};
        SendDlgItemMessageW(m_hWnd, id, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }
};

// The values the sheet starts from. The pages read them at init and write them back only in
// OnApply.
struct SheetValues {
    std::wstring name = L"pc-1";
    bool flag = false;
    UINT count = 3;
};

class GeneralPage : public CPropertyPage {
public:
    explicit GeneralPage(SheetValues& values) : CPropertyPage(IDD_FAKE_PAGE_GENERAL), m_values(values) {}
    BOOL OnInitDialog() override
    {
        SetItemText(IDC_FAKE_PAGE_NAME, m_values.name);
        CheckItem(IDC_FAKE_PAGE_FLAG, m_values.flag ? 1 : 0);
        return TRUE;
    }
    BOOL OnApply() override
    {
        // Runs when the sheet applies and copies this page's fields into the shared values.
        m_values.name = GetItemText(IDC_FAKE_PAGE_NAME);
        m_values.flag = IsItemChecked(IDC_FAKE_PAGE_FLAG);
        return TRUE;
    }

private:
    SheetValues& m_values;
};

// Refuses to be left, or applied, with a count outside 1 to 99.
class CountPage : public CPropertyPage {
public:
    explicit CountPage(SheetValues& values) : CPropertyPage(IDD_FAKE_PAGE_COUNT), m_values(values) {}
    BOOL OnInitDialog() override
    {
        SetItemUInt(IDC_FAKE_PAGE_COUNT, m_values.count);
        return TRUE;
    }
    // Returning FALSE keeps this page active, so a bad count cannot be left behind by switching to
    // the other page.
    BOOL OnKillActive() override { return Check(); }
    BOOL OnApply() override
    {
        // Checking first means an out-of-range count neither closes the sheet nor reaches
        // values.count.
        if (!Check()) return FALSE;
        GetItemUInt(IDC_FAKE_PAGE_COUNT, m_values.count);
        return TRUE;
    }

private:
    BOOL Check()
    {
        UINT count = 0;
        // Passes only a number in range. Text that is not a number, 0 or 100 all fall through to
        // the warning.
        if (GetItemUInt(IDC_FAKE_PAGE_COUNT, count) && count >= 1 && count <= 99) return TRUE;
        ShowMessage(L"1 から 99 までの数を入力してください。", MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    SheetValues& m_values;
};

class WizardPage : public CPropertyPage {
public:
    WizardPage(UINT templateId, DWORD buttons, std::wstring& name)
        : CPropertyPage(templateId), m_buttons(buttons), m_name(name)
    {
    }
    BOOL OnSetActive() override
    {
        // Sets which wizard buttons this page offers. The last page then shows the name that the
        // naming page stored in the shared string.
        SendMessageW(GetSheet(), PSM_SETWIZBUTTONS, 0, m_buttons);
        if (m_templateId == IDD_FAKE_WIZARD_DONE) SetItemText(IDC_FAKE_WIZARD_SUMMARY, L"取り込む名前: " + m_name);
        return TRUE;
    }
    LRESULT OnWizardNext() override
    {
        // Only the naming page validates; every other page returns 0 and goes on.
        if (m_templateId != IDD_FAKE_WIZARD_NAME) return 0;
        m_name = GetItemText(IDC_FAKE_WIZARD_NAME);
        if (!m_name.empty()) return 0;
        ShowMessage(L"名前を入力してください。", MB_OK | MB_ICONWARNING);
        // -1 keeps the wizard on the naming page after the warning.
        return -1;
    }

private:
    DWORD m_buttons;
    std::wstring& m_name;
};

class FakeFrame : public CFrameWnd {
public:
    HWND tree = nullptr;
    HWND list = nullptr;

    bool OnCommand(UINT id) override
    {
        switch (id) {
        case ID_FAKE_ADD_ROW:
            AddListRow(list, L"host-new", L"10.0.0.9");
            return true;
        case ID_FAKE_EXIT:
            DestroyWindow();
            return true;
        case ID_FAKE_EDIT_HOST: {
            HostDialog dialog(m_hWnd);
            // dialog.result is used only on IDOK; any other end gives the row "cancel".
            bool ok = dialog.DoModal() == IDOK;
            AddListRow(list, L"dialog", ok ? dialog.result : L"cancel");
            return true;
        }
        case ID_FAKE_PROPERTIES:
            RunSheet();
            return true;
        case ID_FAKE_WIZARD:
            RunWizard();
            return true;
        case ID_FAKE_ASK: {
            // Any answer other than yes or no, closing the box included, is recorded as "cancel".
            int answer = ShowMessageBox(m_hWnd, L"変更を保存しますか?", GetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION);
            AddListRow(list, L"ask", answer == IDYES ? L"yes" : answer == IDNO ? L"no" : L"cancel");
            return true;
        }
        default:
            return CFrameWnd::OnCommand(id);
        }
    }

    void RunSheet()
    {
        SheetValues values;
        GeneralPage general(values);
        CountPage count(values);
        CPropertySheet sheet(IDS_FAKE_PROPERTIES, m_hWnd);
        sheet.AddPage(&general);
        sheet.AddPage(&count);
        // Values are reported only on IDOK. Accepting the sheet unchanged gives
        // "name=pc-1;flag=0;count=3".
        if (sheet.DoModal() != IDOK) {
            AddListRow(list, L"sheet", L"cancel");
            return;
        }
        AddListRow(list, L"sheet", L"name=" + values.name + L";flag=" + (values.flag ? L"1" : L"0") + L";count=" +
                                       std::to_wstring(values.count));
    }

    void RunWizard()
    {
        std::wstring name;
        // Back appears from the second page on and Finish only on the last. All three pages hold
        // the same name.
        WizardPage start(IDD_FAKE_WIZARD_START, PSWIZB_NEXT, name);
        WizardPage naming(IDD_FAKE_WIZARD_NAME, PSWIZB_BACK | PSWIZB_NEXT, name);
        WizardPage done(IDD_FAKE_WIZARD_DONE, PSWIZB_BACK | PSWIZB_FINISH, name);
        CPropertySheet wizard(IDS_FAKE_WIZARD, m_hWnd);
        wizard.SetWizardMode();
        wizard.AddPage(&start);
        wizard.AddPage(&naming);
        wizard.AddPage(&done);
        bool finished = wizard.DoModal() == IDOK;
        AddListRow(list, L"wizard", finished ? L"name=" + name : L"cancel");
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);
    CGuiApp app;
    FakeFrame frame;
    // Exit code 2 means the frame could not be created; nothing else is set up in that case.
    if (!frame.CreateFrame(L"GavelinFakeGui", L"Gavelin", WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return 2;
    app.m_mainWindow = frame.m_hWnd;
    // The property is set before the children are created and is removed only after the message
    // loop returns.
    SetPropW(frame.m_hWnd, kProperty, reinterpret_cast<HANDLE>(1));
    frame.tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, frame.m_hWnd,
                                 reinterpret_cast<HMENU>(1045), nullptr, nullptr);
    frame.list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 200, 0, 300, 300,
                                 frame.m_hWnd, reinterpret_cast<HMENU>(59648), nullptr, nullptr);
    AddListColumns(frame.list, L"名前", L"IP アドレス");
    AddTreeNode(frame.tree, TVI_ROOT, L"すべてのホスト");
    HTREEITEM folders = AddTreeNode(frame.tree, TVI_ROOT, L"フォルダ");
    AddTreeNode(frame.tree, folders, L"東京");
    AddTreeNode(frame.tree, folders, L"大阪");
    AddListRow(frame.list, L"host-a", L"10.0.0.1");
    AddListRow(frame.list, L"ホストB", L"10.0.0.2");
    ShowWindow(frame.m_hWnd, SW_SHOW);
    // The loop's return value becomes the process's exit code.
    int code = CMessageLoop::ForThread().Run();
    RemovePropW(frame.m_hWnd, kProperty);
    return code;
}
