#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// Dialog data exchange. A dialog's or a page's fields are one table: one line per control, naming its kind, the
// record's member (or a get/set pair), a limit and a check. The same table fills the controls (load), reads them
// back into the record (store: the first refused control and its message come back, and nothing is written), and
// tells a page which controls mark it modified.
//
// Several records at once (the host sheet on several hosts): check boxes show where the records differ
// (indeterminate), every other control starts blank, and a control left blank or indeterminate leaves that field of
// every record unchanged.

enum class ControlKind {
    Text,       // an edit, or the edit of a combo box
    Number,     // an edit of a whole number, with its up-down control when there is one
    Check,      // a check box
    Radio,      // radio buttons id .. lastId: the index of the checked one
    Selection,  // a combo box or a list box: the index of the selected item
    IpAddress,  // an IP address control, host byte order
};

// One control's value on its way between control and record.
struct ControlValue {
    // Nothing entered: an empty edit, a blank address control, no item selected, no radio button checked or an
    // indeterminate check box. A blank text reads as "" and a blank number or address as 0.
    bool blank = false;
    std::wstring text;     // Text
    long long number = 0;  // the other kinds: the number, 0 or 1 for a check box, an index, an address
    // IpAddress: some of the four parts filled and some blank. Such an address is never stored: its blank parts
    // would become zeros the user never typed.
    bool partial = false;
    bool operator==(const ControlValue&) const = default;
};

// The control side of a field.
struct FieldControl {
    int id = 0;
    ControlKind kind = ControlKind::Text;
    int lastId = 0;                // Radio: the last button of the group
    int upDownId = 0;              // Number: its up-down control, 0 for none
    UINT textLimit = 0;            // Text: the most characters, 0 for the control's own limit
    long long low = 0, high = -1;  // Number: the range, none while high < low
    UINT rangeMessageId = 0;       // Number: refuses a value outside the range with this message; 0 clamps it
    UINT incompleteMessageId = 0;  // IpAddress: refuses a partly filled address with this message
};

// Limits, ranges and the check box style (three states for several records); before the first write.
void PrepareFieldControl(HWND dialog, const FieldControl& control, bool severalRecords);
void WriteFieldControl(HWND dialog, const FieldControl& control, const ControlValue& value);
ControlValue ReadFieldControl(HWND dialog, const FieldControl& control);
// The first blank part (0 to 3, left to right) of an IP address control; -1 when none is blank or the control has not
// four parts.
int FirstBlankAddressPart(HWND control);
// Whether a notification of a control (a WM_COMMAND or WM_NOTIFY code) is the user changing the field's value.
bool IsFieldChange(const FieldControl& control, int controlId, UINT code);

// "12" and " 12 " are 12, "-3" is -3; a text that is no whole number reads as 0.
long long ParseFieldNumber(const std::wstring& text);

// The check of a text that must not be empty.
inline bool HasText(const std::wstring& text)
{
    return !text.empty();
}

// The control a store refused and the message that says why; empty when every field was accepted.
struct FieldError {
    int controlId = 0;
    UINT messageId = 0;
    explicit operator bool() const { return messageId != 0; }
};

template <typename Record>
struct DialogField {
    FieldControl control;
    std::function<ControlValue(const Record&)> get;
    std::function<void(Record&, const ControlValue&)> set;  // none: the control only shows the value
    std::function<bool(const ControlValue&)> accepts;       // none: every value
    UINT messageId = 0;                                      // shown when accepts refuses

    DialogField& Limit(UINT characters)
    {
        control.textLimit = characters;
        return *this;
    }
    // With a message a value outside low..high is refused; without one it is stored clamped.
    DialogField& Range(long long low, long long high, UINT outsideMessageId = 0)
    {
        control.low = low;
        control.high = high;
        control.rangeMessageId = outsideMessageId;
        return *this;
    }
    DialogField& UpDown(int upDownId)
    {
        control.upDownId = upDownId;
        return *this;
    }
    DialogField& ShowOnly()
    {
        set = nullptr;
        return *this;
    }
    // For a field whose 0 means "none" (an address never entered): 0 shows as a blank control, which the user types
    // into as into any empty field, and a blank control stores 0 as before. "0.0.0.0" would say an address was set,
    // and digits typed in front of its 0 would be kept with it (127 becoming 120 in a three-digit part).
    DialogField& ZeroShowsBlank()
    {
        get = [get = std::move(get)](const Record& record) {
            ControlValue value = get(record);
            if (!value.blank && value.number == 0) value = ControlValue{true};
            return value;
        };
        return *this;
    }
    // Refuses with the message every value that the plain function does not accept; it is given the text of a Text
    // field, the number (or address) of the others.
    template <typename Accepts>
    DialogField& Check(Accepts check, UINT refusalMessageId)
    {
        messageId = refusalMessageId;
        accepts = [check](const ControlValue& value) {
            if constexpr (std::is_invocable_v<Accepts, const std::wstring&>) {
                return static_cast<bool>(check(value.text));
            } else {
                return static_cast<bool>(check(value.number));
            }
        };
        return *this;
    }
};

template <typename Record>
using FieldTable = std::vector<DialogField<Record>>;

// The fields of each kind, on a member or on a get/set pair (get: const Record& -> value; set: Record&, value).
namespace FieldDetail {

template <typename Record, typename Get, typename Set>
DialogField<Record> TextPair(FieldControl control, Get get, Set set)
{
    DialogField<Record> field;
    field.control = control;
    field.get = [get](const Record& record) { return ControlValue{false, std::wstring(get(record)), 0}; };
    field.set = [set](Record& record, const ControlValue& value) { set(record, value.text); };
    return field;
}

template <typename Record, typename Get, typename Set>
DialogField<Record> NumberPair(FieldControl control, Get get, Set set)
{
    DialogField<Record> field;
    field.control = control;
    field.get = [get](const Record& record) { return ControlValue{false, {}, static_cast<long long>(get(record))}; };
    field.set = [set](Record& record, const ControlValue& value) { set(record, value.number); };
    return field;
}

template <typename Record, typename T>
DialogField<Record> NumberMember(FieldControl control, T Record::*member)
{
    static_assert(std::is_integral_v<T>, "a number, check, index or address field needs an integral member");
    return NumberPair<Record>(
        control, [member](const Record& record) { return record.*member; },
        [member](Record& record, long long value) { record.*member = static_cast<T>(value); });
}

}  // namespace FieldDetail

template <typename Record>
DialogField<Record> TextField(int id, std::wstring Record::*member)
{
    return FieldDetail::TextPair<Record>(
        {id, ControlKind::Text}, [member](const Record& record) -> const std::wstring& { return record.*member; },
        [member](Record& record, const std::wstring& text) { record.*member = text; });
}
template <typename Record, typename Get, typename Set>
DialogField<Record> TextField(int id, Get get, Set set)
{
    return FieldDetail::TextPair<Record>({id, ControlKind::Text}, get, set);
}
// A dialog whose record is one text.
inline DialogField<std::wstring> TextField(int id)
{
    return FieldDetail::TextPair<std::wstring>(
        {id, ControlKind::Text}, [](const std::wstring& text) -> const std::wstring& { return text; },
        [](std::wstring& text, const std::wstring& typed) { text = typed; });
}

template <typename Record, typename T>
DialogField<Record> NumberField(int id, T Record::*member)
{
    return FieldDetail::NumberMember<Record>({id, ControlKind::Number}, member);
}
template <typename Record, typename Get, typename Set>
DialogField<Record> NumberField(int id, Get get, Set set)
{
    return FieldDetail::NumberPair<Record>({id, ControlKind::Number}, get, set);
}

// Any non-zero member shows as checked; a checked box stores 1 (TRUE), a clear one 0.
template <typename Record, typename T>
DialogField<Record> CheckField(int id, T Record::*member)
{
    return FieldDetail::NumberPair<Record>(
        {id, ControlKind::Check}, [member](const Record& record) { return record.*member ? 1 : 0; },
        [member](Record& record, long long value) { record.*member = static_cast<T>(value != 0); });
}
template <typename Record, typename Get, typename Set>
DialogField<Record> CheckField(int id, Get get, Set set)
{
    return FieldDetail::NumberPair<Record>({id, ControlKind::Check}, get, set);
}

// The member holds the index of the checked button: 0 for firstId, 1 for the next, ...
template <typename Record, typename T>
DialogField<Record> RadioField(int firstId, int lastId, T Record::*member)
{
    return FieldDetail::NumberMember<Record>({firstId, ControlKind::Radio, lastId}, member);
}
template <typename Record, typename Get, typename Set>
DialogField<Record> RadioField(int firstId, int lastId, Get get, Set set)
{
    return FieldDetail::NumberPair<Record>({firstId, ControlKind::Radio, lastId}, get, set);
}

template <typename Record, typename T>
DialogField<Record> SelectionField(int id, T Record::*member)
{
    return FieldDetail::NumberMember<Record>({id, ControlKind::Selection}, member);
}
template <typename Record, typename Get, typename Set>
DialogField<Record> SelectionField(int id, Get get, Set set)
{
    return FieldDetail::NumberPair<Record>({id, ControlKind::Selection}, get, set);
}

// An address with all four parts blank reads as blank (0 for one record); one with some parts filled and some blank
// is refused with incompleteMessageId.
template <typename Record, typename T>
DialogField<Record> IpAddressField(int id, T Record::*member, UINT incompleteMessageId)
{
    FieldControl control{id, ControlKind::IpAddress};
    control.incompleteMessageId = incompleteMessageId;
    return FieldDetail::NumberMember<Record>(control, member);
}
template <typename Record, typename Get, typename Set>
DialogField<Record> IpAddressField(int id, Get get, Set set, UINT incompleteMessageId)
{
    FieldControl control{id, ControlKind::IpAddress};
    control.incompleteMessageId = incompleteMessageId;
    return FieldDetail::NumberPair<Record>(control, get, set);
}

// Whether a field stores nothing for this value: a blank control with several records, and for one record a blank
// check box, radio group or selection (an empty text is a text, a blank address or number reads as 0).
bool LeavesFieldUnchanged(ControlKind kind, const ControlValue& value, bool severalRecords);
// The message that refuses a value read from a control, 0 when the value is accepted; clamps a number into its range
// when the range has no message. A partly filled address is refused before any check of the table sees it.
UINT CheckFieldValue(const FieldControl& control, const std::function<bool(const ControlValue&)>& accepts,
                     UINT messageId, ControlValue& value);

// Fills the controls from the records (one, or several as described above).
template <typename Record>
void LoadFields(HWND dialog, const FieldTable<Record>& fields, std::span<const Record> records)
{
    // No record at all shows like several: nothing is known.
    const bool several = records.size() != 1;
    for (const DialogField<Record>& field : fields) {
        PrepareFieldControl(dialog, field.control, several);
        ControlValue value{true};
        if (records.size() == 1) {
            value = field.get(records[0]);
        } else if (!records.empty() && field.control.kind == ControlKind::Check) {
            value = field.get(records[0]);
            for (const Record& record : records) {
                if (field.get(record) != value) value = ControlValue{true};
            }
        }
        WriteFieldControl(dialog, field.control, value);
    }
}

// Reads and checks every field without writing anything; the first refusal, in table order.
template <typename Record>
FieldError CheckFields(HWND dialog, const FieldTable<Record>& fields, bool severalRecords)
{
    for (const DialogField<Record>& field : fields) {
        if (!field.set) continue;
        ControlValue value = ReadFieldControl(dialog, field.control);
        if (LeavesFieldUnchanged(field.control.kind, value, severalRecords)) continue;
        if (UINT message = CheckFieldValue(field.control, field.accepts, field.messageId, value)) {
            return {field.control.id, message};
        }
    }
    return {};
}

// Checks every field, then writes them all into every record; a refusal writes nothing.
template <typename Record>
FieldError StoreFields(HWND dialog, const FieldTable<Record>& fields, std::span<Record> records)
{
    const bool several = records.size() != 1;
    if (FieldError error = CheckFields(dialog, fields, several)) return error;
    for (const DialogField<Record>& field : fields) {
        if (!field.set) continue;
        ControlValue value = ReadFieldControl(dialog, field.control);
        if (LeavesFieldUnchanged(field.control.kind, value, several)) continue;
        CheckFieldValue(field.control, field.accepts, field.messageId, value);
        for (Record& record : records) field.set(record, value);
    }
    return {};
}

// A table bound to the records it edits: what a dialog or page needs without knowing the record's type.
class CFieldBinding {
public:
    virtual ~CFieldBinding() = default;
    virtual void Load(HWND dialog) const = 0;
    virtual FieldError Check(HWND dialog) const = 0;
    virtual FieldError Store(HWND dialog) const = 0;
    // Whether a notification from that control is the user changing a field that the table stores.
    virtual bool IsChange(int controlId, UINT code) const = 0;
};

template <typename Record>
class CBoundFields : public CFieldBinding {
public:
    CBoundFields(FieldTable<Record> fields, std::span<Record> records) : m_fields(std::move(fields)), m_records(records)
    {
    }
    void Load(HWND dialog) const override { LoadFields(dialog, m_fields, std::span<const Record>(m_records)); }
    FieldError Check(HWND dialog) const override { return CheckFields(dialog, m_fields, m_records.size() != 1); }
    FieldError Store(HWND dialog) const override { return StoreFields(dialog, m_fields, m_records); }
    bool IsChange(int controlId, UINT code) const override
    {
        for (const DialogField<Record>& field : m_fields) {
            if (field.set && IsFieldChange(field.control, controlId, code)) return true;
        }
        return false;
    }

private:
    FieldTable<Record> m_fields;
    std::span<Record> m_records;
};
