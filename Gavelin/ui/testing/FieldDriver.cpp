/*
 * Turns a field-table value into the control messages a user's input would raise, and reads a
 * control back through the table to compare it with a record. The kind of the field's control
 * picks the path each value takes.
 */
#include "FieldDriver.h"

#include "DialogDriver.h"

#include <commctrl.h>

namespace DialogDriver {

namespace {

// Class names compare without regard to case, and a name longer than 31 characters is cut before
// the comparison.
bool IsClass(HWND window, const wchar_t* className)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return lstrcmpiW(name, className) == 0;
}

void ClickUntilState(HWND dialog, int id, LRESULT state)
{
    // A two-state box takes two clicks at most, a three-state one three.
    for (int clicks = 0; clicks < 3 && SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) != state; ++clicks) {
        Click(dialog, id);
    }
}

}  // namespace

void EnterFieldValue(HWND dialog, const FieldControl& control, const ControlValue& value)
{
    HWND item = Item(dialog, control.id);
    switch (control.kind) {
    case ControlKind::Text:
    case ControlKind::Number:
        // Only an Edit-class control is checked for read-only; other controls of these kinds are
        // always cleared and typed into.
        if (IsClass(item, L"Edit") && (GetWindowLongW(item, GWL_STYLE) & ES_READONLY)) return;
        Clear(dialog, control.id);
        if (value.blank) return;
        TypeInto(dialog, control.id, control.kind == ControlKind::Text ? value.text : std::to_wstring(value.number));
        return;
    case ControlKind::Check:
        ClickUntilState(dialog, control.id,
                        value.blank ? BST_INDETERMINATE : value.number ? BST_CHECKED : BST_UNCHECKED);
        return;
    case ControlKind::Radio:
        // Radio buttons of one group are taken as consecutive ids: the value 2 for a group whose
        // first id is 1010 clicks 1012.
        if (!value.blank) Click(dialog, control.id + static_cast<int>(value.number));
        return;
    case ControlKind::Selection: {
        // A blank selection becomes index -1, which is handed on unchanged to SelectComboItem or
        // LB_SETCURSEL.
        int index = value.blank ? -1 : static_cast<int>(value.number);
        if (IsClass(item, WC_COMBOBOXW)) {
            SelectComboItem(dialog, control.id, index);
        } else {
            SendMessageW(item, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
            // LB_SETCURSEL raises no notification, so the LBN_SELCHANGE that a user's choice would
            // bring is sent to the dialog here.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control.id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(item));
        }
        return;
    }
    case ControlKind::IpAddress:
        if (value.blank) {
            SendMessageW(item, IPM_CLEARADDRESS, 0, 0);
        } else {
            TypeIpAddress(dialog, control.id, static_cast<DWORD>(value.number));
        }
        return;
    }
}

bool ShowsFieldValue(HWND dialog, const FieldControl& control, const ControlValue& value)
{
    ControlValue shown = ReadFieldControl(dialog, control);
    // An empty text reads as blank: for a text the words are what counts.
    if (control.kind == ControlKind::Text) return shown.text == value.text;
    // A blank on only one side is a mismatch, and two blanks match whatever numbers they carry.
    if (shown.blank || value.blank) return shown.blank == value.blank;
    return shown.number == value.number;
}

}  // namespace DialogDriver
