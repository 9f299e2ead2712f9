#pragma once
#include <windows.h>

#include "ui/FieldTable.h"

#include <vector>

// The dialog test pattern, driven from a dialog's own field table: every field entered through its real control as
// a user enters it, and the controls compared with a record.
namespace DialogDriver {

// Puts a value into a field's control as the user would: typed into an edit (after emptying it) or an address
// control, a check box clicked until it shows the state, a radio button clicked, an item chosen. A read-only edit is
// left alone: nobody can type there.
void EnterFieldValue(HWND dialog, const FieldControl& control, const ControlValue& value);
// Whether a control's value (as the table reads it) is the value a record gives it.
bool ShowsFieldValue(HWND dialog, const FieldControl& control, const ControlValue& value);

// Every field that stores into the record, entered with the record's value.
template <typename Record>
void EnterFields(HWND dialog, const FieldTable<Record>& fields, const Record& values)
{
    for (const DialogField<Record>& field : fields) {
        if (field.set) EnterFieldValue(dialog, field.control, field.get(values));
    }
}

// The controls that do not show the record's value; empty when every one does.
template <typename Record>
std::vector<int> FieldsNotShowing(HWND dialog, const FieldTable<Record>& fields, const Record& record)
{
    std::vector<int> differing;
    for (const DialogField<Record>& field : fields) {
        if (!ShowsFieldValue(dialog, field.control, field.get(record))) differing.push_back(field.control.id);
    }
    return differing;
}

}  // namespace DialogDriver
