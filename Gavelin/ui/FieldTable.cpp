/*
 * Moves one field's value between a dialog control and a ControlValue, according to the control's
 * kind. PrepareFieldControl sets limits, up-down ranges and check box types before
 * WriteFieldControl fills the control. ReadFieldControl reads it back. On store,
 * LeavesFieldUnchanged decides whether a value is skipped, and CheckFieldValue refuses a value or
 * clamps it in place.
 */
#include "FieldTable.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <utility>

namespace {

bool IsComboBox(HWND control)
{
    wchar_t className[32] = {};
    // A class name longer than the buffer is cut short and then fails the comparison, so the
    // control is treated as an edit or list box.
    GetClassNameW(control, className, 32);
    return lstrcmpiW(className, WC_COMBOBOXW) == 0;
}

std::wstring WindowText(HWND window)
{
    // The buffer is sized one past the reported length for the terminator, then cut to what
    // GetWindowTextW actually copied, or to empty when it returns 0.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    int n = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// The up-down writes its position into the edit in the user's number format unless told otherwise ("3,600" in this
// locale under Wine), which the edit's own number check and ours would then refuse.
void WritePlainNumbers(HWND upDown)
{
    LONG_PTR style = GetWindowLongPtrW(upDown, GWL_STYLE);
    if (!(style & UDS_NOTHOUSANDS)) SetWindowLongPtrW(upDown, GWL_STYLE, style | UDS_NOTHOUSANDS);
}

// A check box's type follows the number of records: two states for one, three for several (indeterminate where they
// differ). Other button types are left alone.
void SetCheckBoxStates(HWND button, bool threeState)
{
    LONG_PTR type = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
    LONG_PTR wanted = type;
    // The auto and non-auto families each keep their own kind: an auto check box with threeState
    // true becomes BS_AUTO3STATE, never BS_3STATE.
    if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) wanted = threeState ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
    if (type == BS_CHECKBOX || type == BS_3STATE) wanted = threeState ? BS_3STATE : BS_CHECKBOX;
    if (wanted != type) SendMessageW(button, BM_SETSTYLE, static_cast<WPARAM>(wanted), TRUE);
}

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

long long ParseFieldNumber(const std::wstring& text)
{
    size_t at = 0, end = text.size();
    while (at < end && std::iswspace(text[at])) ++at;
    while (end > at && std::iswspace(text[end - 1])) --end;
    bool negative = at < end && text[at] == L'-';
    if (negative || (at < end && text[at] == L'+')) ++at;
    if (at == end) return 0;
    long long value = 0;
    for (; at < end; ++at) {
        if (text[at] < L'0' || text[at] > L'9') return 0;
        // Saturates: a number too long to hold is outside every range a field can have.
        value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (text[at] - L'0');
    }
    return negative ? -value : value;
}

void PrepareFieldControl(HWND dialog, const FieldControl& control, bool severalRecords)
{
    HWND item = GetDlgItem(dialog, control.id);
    switch (control.kind) {
    case ControlKind::Text:
        if (control.textLimit != 0) {
            // The limit goes to the control itself: CB_LIMITTEXT for a combo box's edit,
            // EM_LIMITTEXT for a plain edit.
            SendMessageW(item, IsComboBox(item) ? CB_LIMITTEXT : EM_LIMITTEXT, control.textLimit, 0);
        }
        break;
    case ControlKind::Number:
        // A Number field with no up-down gets nothing here; its range is still enforced on store
        // by CheckFieldValue.
        if (HWND upDown = control.upDownId ? GetDlgItem(dialog, control.upDownId) : nullptr) {
            WritePlainNumbers(upDown);
            // An empty range (high < low) leaves the up-down's own range. Limits beyond int are
            // clamped, so 0..5000000000 is sent as 0..INT_MAX.
            if (control.high >= control.low) {
                SendMessageW(upDown, UDM_SETRANGE32, static_cast<WPARAM>(ClampToInt(control.low)),
                             static_cast<LPARAM>(ClampToInt(control.high)));
            }
        }
        break;
    case ControlKind::Check:
        SetCheckBoxStates(item, severalRecords);
        break;
    default:
        break;
    }
}

void WriteFieldControl(HWND dialog, const FieldControl& control, const ControlValue& value)
{
    HWND item = GetDlgItem(dialog, control.id);
    switch (control.kind) {
    case ControlKind::Text:
        SetWindowTextW(item, value.blank ? L"" : value.text.c_str());
        break;
    case ControlKind::Number:
        if (control.upDownId && !value.blank) {
            // The up-down's position moves only when a number is shown; a blank value leaves it
            // where it was.
            SendDlgItemMessageW(dialog, control.upDownId, UDM_SETPOS32, 0,
                                static_cast<LPARAM>(ClampToInt(value.number)));
        }
        // Written last and plainly, whatever the up-down wrote into its buddy.
        SetWindowTextW(item, value.blank ? L"" : std::to_wstring(value.number).c_str());
        break;
    case ControlKind::Check:
        // Any non-zero number checks the box, so 2 shows as checked, and a blank value shows as
        // indeterminate.
        SendMessageW(item, BM_SETCHECK, value.blank ? BST_INDETERMINATE : value.number ? BST_CHECKED : BST_UNCHECKED,
                     0);
        break;
    case ControlKind::Radio:
        // Every button from id to lastId is set, which clears the previous choice. A blank value,
        // or a number outside 0..lastId-id, leaves them all unchecked.
        for (int id = control.id; id <= control.lastId; ++id) {
            bool checked = !value.blank && id - control.id == value.number;
            SendDlgItemMessageW(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        break;
    case ControlKind::Selection:
        // An index of -1 clears the selection in both combo and list boxes.
        SendMessageW(item, IsComboBox(item) ? CB_SETCURSEL : LB_SETCURSEL,
                     value.blank ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(value.number), 0);
        break;
    case ControlKind::IpAddress:
        if (value.blank) {
            SendMessageW(item, IPM_CLEARADDRESS, 0, 0);
        } else {
            SendMessageW(item, IPM_SETADDRESS, 0, static_cast<LPARAM>(static_cast<DWORD>(value.number)));
        }
        break;
    }
}

ControlValue ReadFieldControl(HWND dialog, const FieldControl& control)
{
    HWND item = GetDlgItem(dialog, control.id);
    ControlValue value;
    switch (control.kind) {
    case ControlKind::Text:
        value.text = WindowText(item);
        value.blank = value.text.empty();
        break;
    case ControlKind::Number: {
        std::wstring text = WindowText(item);
        // Only white space counts as blank. Other text that is no number is not blank and parses
        // to 0: "abc" reads as blank false, number 0.
        value.blank = std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c) != 0; });
        value.number = ParseFieldNumber(text);
        break;
    }
    case ControlKind::Check: {
        LRESULT state = SendMessageW(item, BM_GETCHECK, 0, 0);
        value.blank = state == BST_INDETERMINATE;
        value.number = state == BST_CHECKED ? 1 : 0;
        break;
    }
    case ControlKind::Radio:
        value.blank = true;
        // The first checked button wins. With none checked, the value stays blank with number 0.
        for (int id = control.id; id <= control.lastId; ++id) {
            if (IsDlgButtonChecked(dialog, id) != BST_CHECKED) continue;
            value.blank = false;
            value.number = id - control.id;
            break;
        }
        break;
    case ControlKind::Selection: {
        LRESULT index = SendMessageW(item, IsComboBox(item) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        // CB_ERR and LB_ERR are -1, so no selection reads as blank with index 0.
        value.blank = index < 0;
        value.number = index < 0 ? 0 : index;
        break;
    }
    case ControlKind::IpAddress: {
        value.blank = SendMessageW(item, IPM_ISBLANK, 0, 0) != 0;
        DWORD address = 0;
        // The answer is the number of parts that are not blank.
        const LRESULT filled =
            value.blank ? 0 : SendMessageW(item, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        // For example, "10.1.." has two parts filled, so partial is true. A blank control skips
        // IPM_GETADDRESS and reads as number 0.
        value.partial = !value.blank && filled < 4;
        value.number = address;
        break;
    }
    }
    return value;
}

int FirstBlankAddressPart(HWND control)
{
    // The parts are edits of the control; their order among its children differs between systems, their places do
    // not.
    std::vector<std::pair<LONG, HWND>> parts;
    // Each child is paired with its screen left edge, so sorting the pairs puts the parts in order
    // from left to right.
    for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect = {};
        GetWindowRect(child, &rect);
        parts.emplace_back(rect.left, child);
    }
    // Any count of children other than four gives -1 instead of guessing which child is which
    // part.
    if (parts.size() != 4) return -1;
    std::sort(parts.begin(), parts.end());
    for (int i = 0; i < 4; ++i) {
        // For example, "10..3.4" gives 1.
        if (GetWindowTextLengthW(parts[static_cast<size_t>(i)].second) == 0) return i;
    }
    return -1;
}

bool IsFieldChange(const FieldControl& control, int controlId, UINT code)
{
    if (control.kind == ControlKind::Radio) {
        // A radio group answers for each button in its range, but only to BN_CLICKED.
        return controlId >= control.id && controlId <= control.lastId && code == BN_CLICKED;
    }
    if (controlId != control.id) return false;
    switch (control.kind) {
    case ControlKind::Text:
        // A Text field can be an edit or a combo box, so the edit and combo change codes all
        // count, CBN_SELCHANGE for a pick from the list.
        return code == EN_CHANGE || code == CBN_EDITCHANGE || code == CBN_SELCHANGE;
    case ControlKind::Number:
        return code == EN_CHANGE;
    case ControlKind::Check:
        return code == BN_CLICKED;
    case ControlKind::Selection:
        return code == CBN_SELCHANGE;  // LBN_SELCHANGE has the same value
    case ControlKind::IpAddress:
        // IPN_FIELDCHANGED is a negative notify code, so it is cast to compare with the UINT.
        return code == static_cast<UINT>(IPN_FIELDCHANGED) || code == EN_CHANGE;
    default:
        return false;
    }
}

bool LeavesFieldUnchanged(ControlKind kind, const ControlValue& value, bool severalRecords)
{
    if (!value.blank) return false;
    if (severalRecords) return true;
    // With one record, a blank Text, Number or IpAddress field is still stored, as "" or 0.
    return kind == ControlKind::Check || kind == ControlKind::Radio || kind == ControlKind::Selection;
}

UINT CheckFieldValue(const FieldControl& control, const std::function<bool(const ControlValue&)>& accepts,
                     UINT messageId, ControlValue& value)
{
    if (control.kind == ControlKind::IpAddress && value.partial) return control.incompleteMessageId;
    if (control.kind == ControlKind::Number && control.high >= control.low &&
        (value.number < control.low || value.number > control.high)) {
        if (control.rangeMessageId) return control.rangeMessageId;
        // With no range message, the value is clamped in place and still goes to accepts: range
        // 1..10 turns 15 into 10. StoreFields calls this again so that it writes the clamped
        // value.
        value.number = std::clamp(value.number, control.low, control.high);
    }
    // A field without accepts takes every value that passed the checks above.
    if (accepts && !accepts(value)) return messageId;
    return 0;
}
