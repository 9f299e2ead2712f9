#pragma once
#include <windows.h>

#include "FieldTable.h"
#include "MessageLoop.h"
#include "Window.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

// The window property that every dialog and property page of ours carries while it is open: its template id. It lets
// a driver in another process (end-to-end tests) tell the program's dialogs apart.
constexpr const wchar_t* kDialogTemplateProperty = L"Gavelin.DialogTemplate";

// The base of every dialog of the program and of the plug-ins' setup dialogs. A dialog is modal (DoModal: our own
// modal loop, so the application's message filters and idle handlers keep running) or modeless (Create). Tests create
// any dialog modeless and drive it with direct messages.
class CDialog : public CWindow, public CMessageFilter {
public:
    // module: where the template lives; null for the program itself.
    explicit CDialog(UINT templateId, HWND parent = nullptr, HMODULE module = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog was given; -1 when the dialog could not be created.
    virtual INT_PTR DoModal();
    // A modeless dialog; FALSE when it could not be created.
    bool Create(HWND parent = nullptr);
    // Modal: ends the loop with the result. Modeless: keeps the result and destroys the window.
    void EndDialog(INT_PTR result);

    INT_PTR GetResult() const { return m_result; }
    bool IsModal() const { return m_modal; }

    // Loads the bound fields.
    virtual BOOL OnInitDialog();
    // Stores the bound fields and ends the dialog; a refused field keeps it open (see StoreFields).
    virtual void OnOK();
    virtual void OnCancel();
    // TRUE when handled. Ids 1 (OK) and 2 (Cancel) go to OnOK and OnCancel.
    virtual bool OnCommand(UINT id, UINT notifyCode, HWND control);
    // TRUE when handled; result becomes the dialog's answer (DWLP_MSGRESULT).
    virtual bool OnNotify(NMHDR& header, LRESULT& result);
    virtual void OnDestroy();
    // Every message; the default dispatches to the handlers above. Answers like a DLGPROC.
    virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);

    bool PreTranslateMessage(MSG& message) override;

    // Called with each dialog of this thread right after its OnInitDialog; tests drive modal dialogs from here.
    using InitHook = std::function<void(CDialog&)>;
    static void SetInitHook(InitHook hook);

    UINT m_templateId;
    HWND m_parent;
    HMODULE m_module;

protected:
    // The fields this dialog edits and the record they belong to, or several records at once (FieldTable.h). Bound
    // once, usually in the constructor; the records must outlive the dialog's window.
    template <typename Record>
    void BindFields(FieldTable<Record> fields, Record& record)
    {
        BindFields(std::move(fields), std::span<Record>(&record, 1));
    }
    template <typename Record>
    void BindFields(FieldTable<Record> fields, std::span<Record> records)
    {
        m_fields = std::make_unique<CBoundFields<Record>>(std::move(fields), records);
    }
    void LoadFields();
    // FALSE after the message of the first refused field has been shown and that field focused; nothing is written.
    bool CheckFields();
    // Checks, then writes every field into the records; FALSE as CheckFields.
    bool StoreFields();
    void ReportFieldError(const FieldError& error);
    // Whether a WM_COMMAND or WM_NOTIFY is the user changing a bound field (not the load filling it).
    bool IsUserFieldChange(UINT message, WPARAM wParam, LPARAM lParam) const;

    HWND GetItem(int id) const { return GetDlgItem(m_hWnd, id); }
    std::wstring GetItemText(int id) const;
    void SetItemText(int id, const std::wstring& text);
    // The number in an edit; FALSE (value untouched) when it holds none.
    bool GetItemUInt(int id, UINT& value) const;
    void SetItemUInt(int id, UINT value);
    bool IsItemChecked(int id) const;
    // 0 unchecked, 1 checked, 2 indeterminate.
    int GetItemCheck(int id) const;
    void CheckItem(int id, int check);
    // The checked button of a group first..last; 0 when none is checked.
    int GetCheckedRadio(int first, int last) const;
    void CheckRadio(int first, int last, int checked);
    void EnableItem(int id, bool enabled);
    void ShowItem(int id, bool shown);
    void LimitItemText(int id, UINT characters);
    // Combo box and list box items with data; each answers the index or -1.
    int AddComboItem(int id, const std::wstring& text, LPARAM data = 0);
    int GetComboSelection(int id) const;
    void SetComboSelection(int id, int index);
    LPARAM GetComboItemData(int id, int index) const;
    int AddListItem(int id, const std::wstring& text, LPARAM data = 0);
    int GetListSelection(int id) const;
    LPARAM GetListItemData(int id, int index) const;
    // IP address control, host byte order. FALSE when a field is blank.
    bool GetIpAddress(int id, DWORD& address) const;
    void SetIpAddress(int id, DWORD address);
    // Up-down control.
    void SetUpDownRange(int id, int low, int high);
    int GetUpDownPos(int id) const;
    void SetUpDownPos(int id, int pos);
    // A message box owned by this dialog (a page's: by its sheet) and titled with the application's name; the dialog
    // stays open.
    // (Not named MessageBox: the platform's macro would rename it and hide the function in every dialog.)
    int ShowMessage(UINT stringId, UINT type = MB_OK);
    int ShowMessage(const std::wstring& text, UINT type = MB_OK);

    // The dialog procedure of every dialog of ours; messages before WM_INITDIALOG answer 0.
    static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND CreateWindowFor(HWND owner);

    std::unique_ptr<CFieldBinding> m_fields;
    bool m_loadingFields = false;
    bool m_modal = false;
    bool m_ended = false;
    bool m_filterAdded = false;
    INT_PTR m_result = -1;
};
