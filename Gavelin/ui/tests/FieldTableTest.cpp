/*
 * Tests FieldTable, a list of bindings from dialog controls to members of a record struct.
 * SampleDialog binds the table to one record or to a span of records, and the DialogDriver and
 * FieldDriver helpers then enter values into the real controls and press OK or Cancel. On OK, each
 * control is read and checked against its range and predicate. A refusal shows a box, keeps the
 * dialog open, puts the focus on the control and writes nothing; otherwise every field is written.
 * The later tests call the pure helpers directly: number parsing, the blank rules, range checks
 * and change detection.
 */
#include "ui/Dialog.h"
#include "ui/FieldTable.h"
#include "testing/DialogDriver.h"
#include "testing/FieldDriver.h"
#include "UiTestResource.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

using namespace DialogDriver;

namespace {

// One field of every kind.
struct Sample {
    // These defaults form the baseline: comparing a record with Sample() shows that nothing was
    // written to it.
    std::wstring name = L"初期";
    DWORD seconds = 60;
    BOOL enabled = FALSE;
    int mode = 0;
    int colour = 0;
    DWORD item = 0;
    DWORD address = 0;
    // The defaulted equality lets EXPECT_EQ compare whole records, field by field.
    bool operator==(const Sample&) const = default;
};

// A fresh table is built for each dialog and each driver call. Its order matters, since index 2 is
// taken as the check field below. Limit(8) caps the text at eight characters. A range with a
// message id refuses out-of-range values. The IP check refuses the all-ones value 0xFFFFFFFF.
FieldTable<Sample> SampleFields()
{
    return {
        TextField(IDC_TEST_EDIT, &Sample::name)
            .Limit(8)
            .Check([](const std::wstring& text) { return !text.empty(); }, IDS_TEST_NAME_MISSING),
        NumberField(IDC_TEST_NUMBER, &Sample::seconds).UpDown(IDC_TEST_SPIN).Range(0, 3600, IDS_TEST_OUT_OF_RANGE),
        CheckField(IDC_TEST_CHECK, &Sample::enabled),
        RadioField(IDC_TEST_RADIO1, IDC_TEST_RADIO3, &Sample::mode),
        SelectionField(IDC_TEST_COMBO, &Sample::colour),
        SelectionField(IDC_TEST_LIST, &Sample::item),
        IpAddressField(IDC_TEST_IP, &Sample::address, IDS_TEST_INCOMPLETE_ADDRESS)
            .Check([](long long address) { return address != 0xFFFFFFFF; }, IDS_TEST_BAD_ADDRESS),
    };
}

// The test template with its lists filled and the sample's fields bound, on one record or on several.
class SampleDialog : public CDialog {
public:
    // The table and the record are bound here, before the window exists; the test below expects
    // the controls to show the record as soon as Create returns.
    explicit SampleDialog(Sample& record) : CDialog(IDD_BINDING_TEST) { BindFields(SampleFields(), record); }
    explicit SampleDialog(std::span<Sample> records) : CDialog(IDD_BINDING_TEST)
    {
        BindFields(SampleFields(), records);
    }

protected:
    // The base call comes after the items are added, so that stored indices such as colour 2 or
    // item 1 name items that already exist in the lists.
    BOOL OnInitDialog() override
    {
        for (const wchar_t* colour : {L"赤", L"緑", L"青"}) AddComboItem(IDC_TEST_COMBO, colour);
        for (const wchar_t* item : {L"甲", L"乙", L"丙"}) AddListItem(IDC_TEST_LIST, item);
        return CDialog::OnInitDialog();
    }
};

// Each member differs from both Sample() and the record loaded in the round-trip test, so the
// round trip shows every field written. The value 3600 sits at the top of the range and is
// accepted.
Sample Typed()
{
    Sample typed;
    typed.name = L"東京";
    typed.seconds = 3600;
    typed.enabled = TRUE;
    typed.mode = 2;
    typed.colour = 1;
    typed.item = 2;
    typed.address = 0xC0A8014D;
    return typed;
}

}  // namespace

TEST(FieldTable, ARoundTripThroughTheRealControlsStoresWhatWasEntered)
{
    Sample record;
    record.name = L"大阪";
    record.seconds = 90;
    record.mode = 1;
    record.colour = 2;
    record.item = 1;
    record.address = 0x0A000001;
    // This copy is taken before the dialog exists. It later shows that entering values alone
    // changes nothing in the record.
    const Sample loaded = record;
    SampleDialog dialog(record);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    // The result is compared with an empty vector: no control of the table may show a value other
    // than the loaded record's.
    EXPECT_EQ(std::vector<int>(), FieldsNotShowing(hwnd, SampleFields(), loaded));
    EXPECT_EQ(L"90", ItemText(hwnd, IDC_TEST_NUMBER));

    EnterFields(hwnd, SampleFields(), Typed());
    EXPECT_EQ(std::vector<int>(), FieldsNotShowing(hwnd, SampleFields(), Typed()));
    EXPECT_EQ(loaded, record);  // nothing is written before OK
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(Typed(), record);
}

// Typed() is entered into every control and then dismissed with Cancel. The record must stay equal
// to a default Sample.
TEST(FieldTable, CancelWritesNothing)
{
    Sample record;
    SampleDialog dialog(record);
    ASSERT_TRUE(dialog.Create());
    EnterFields(dialog.m_hWnd, SampleFields(), Typed());
    Click(dialog.m_hWnd, IDCANCEL);
    EXPECT_EQ(Sample(), record);
}

// For each case, the refused value raises one box with its message, the dialog stays open with the
// focus on that control, and the record is untouched. The accepted twin is then entered on the
// same dialog, and its OK closes the dialog without a second box.
TEST(FieldTable, EachRefusalNamesItsControlAndMessageWritesNothingAndItsTwinPasses)
{
    struct Case {
        const char* name;
        int control;
        ControlValue refused, accepted;
        const wchar_t* message;
        Sample expected;  // after the accepted twin's OK
    };
    // The helper builds a default Sample with one change applied, which is the record expected
    // after the twin's OK.
    auto with = [](auto change) {
        Sample sample;
        change(sample);
        return sample;
    };
    // A ControlValue is braced as blank, text, number, so {true} stands for a blank control. The
    // name's twin is a single space, which is not empty and so passes the check; 3601 is one above
    // the range.
    const Case cases[] = {
        {"empty name", IDC_TEST_EDIT, {true}, {false, L" "}, L"名前を入力してください。",
         with([](Sample& s) { s.name = L" "; })},
        {"too long", IDC_TEST_NUMBER, {false, L"", 3601}, {false, L"", 3600}, L"0 から 3600 の間で入力してください。",
         with([](Sample& s) { s.seconds = 3600; })},
        {"broadcast", IDC_TEST_IP, {false, L"", 0xFFFFFFFF}, {false, L"", 0xFFFFFFFE}, L"アドレスが不正です。",
         with([](Sample& s) { s.address = 0xFFFFFFFE; })},
        // An address left blank reads as 0.0.0.0, which the check accepts.
        {"blank address", IDC_TEST_IP, {false, L"", 0xFFFFFFFF}, {true}, L"アドレスが不正です。", Sample()},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        Sample record;
        SampleDialog dialog(record);
        ASSERT_TRUE(dialog.Create()) << c.name;
        HWND hwnd = dialog.m_hWnd;
        ShowWindow(hwnd, SW_SHOW);
        const FieldTable<Sample> fields = SampleFields();
        // Each case's id must be in the table, because the find_if result is dereferenced without
        // a check against end.
        const FieldControl& control =
            std::find_if(fields.begin(), fields.end(), [&](auto& f) { return f.control.id == c.control; })->control;
        EnterFieldValue(hwnd, control, c.refused);
        Click(hwnd, IDOK);
        ASSERT_EQ(1u, boxes.boxes.size()) << c.name;
        EXPECT_EQ(c.message, boxes.boxes[0].text) << c.name;
        EXPECT_NE(nullptr, dialog.m_hWnd) << c.name;
        EXPECT_TRUE(HasFocus(hwnd, c.control)) << c.name;
        EXPECT_EQ(Sample(), record) << c.name;

        EnterFieldValue(hwnd, control, c.accepted);
        Click(hwnd, IDOK);
        // The count stays at 1, which means the accepted twin raised no box.
        EXPECT_EQ(1u, boxes.boxes.size()) << c.name;
        EXPECT_EQ(IDOK, dialog.GetResult()) << c.name;
        EXPECT_EQ(c.expected, record) << c.name;
    }
}

// Ten characters are typed and only the first eight are kept. Range(0, 3600) also becomes the
// up-down's range, which UDM_GETRANGE32 reads back.
TEST(FieldTable, TheTextLimitHoldsAndTheUpDownWritesPlainNumbers)
{
    Sample record;
    record.seconds = 3000;
    SampleDialog dialog(record);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    Clear(hwnd, IDC_TEST_EDIT);
    TypeInto(hwnd, IDC_TEST_EDIT, L"一二三四五六七八九十");
    EXPECT_EQ(L"一二三四五六七八", ItemText(hwnd, IDC_TEST_EDIT));

    // The up-down writes its position into the edit: "3500", which the range check reads back as typed.
    SendDlgItemMessageW(hwnd, IDC_TEST_SPIN, UDM_SETPOS32, 0, 3500);
    EXPECT_EQ(L"3500", ItemText(hwnd, IDC_TEST_NUMBER));
    int low = -1, high = -1;
    SendDlgItemMessageW(hwnd, IDC_TEST_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                        reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(0, low);
    EXPECT_EQ(3600, high);
    Click(hwnd, IDOK);
    EXPECT_EQ(3500u, record.seconds);
    EXPECT_EQ(L"一二三四五六七八", record.name);
}

// Without the table, the up-down writes a grouped "3,500". ParseFieldNumber would read such a text
// as 0, as its "3,600" case shows.
TEST(FieldTable, WithoutTheTableTheUpDownWritesThousandsSeparators)
{
    // The fault the number field mends, shown on the same template without a table.
    CDialog dialog(IDD_BINDING_TEST);
    ASSERT_TRUE(dialog.Create());
    // No table sets a range here, so one is set by hand that includes 3500.
    SendDlgItemMessageW(dialog.m_hWnd, IDC_TEST_SPIN, UDM_SETRANGE32, 0, 5000);
    SendDlgItemMessageW(dialog.m_hWnd, IDC_TEST_SPIN, UDM_SETPOS32, 0, 3500);
    EXPECT_EQ(L"3,500", ItemText(dialog.m_hWnd, IDC_TEST_NUMBER));
}

// With one record, the check box becomes a two-state auto box. With several, it becomes a
// three-state box, and records that disagree show the indeterminate state.
TEST(FieldTable, OneRecordShowsTwoStateCheckBoxesAndSeveralShowWhereTheyDiffer)
{
    const auto style = [](HWND dialog) {
        return GetWindowLongW(Item(dialog, IDC_TEST_CHECK), GWL_STYLE) & BS_TYPEMASK;
    };
    Sample one;
    SampleDialog single(one);
    ASSERT_TRUE(single.Create());
    EXPECT_EQ(BS_AUTOCHECKBOX, style(single.m_hWnd));  // the template's box has three states

    const struct {
        BOOL first, second;
        LRESULT shown;
    } cases[] = {
        {TRUE, TRUE, BST_CHECKED},
        {FALSE, FALSE, BST_UNCHECKED},
        {TRUE, FALSE, BST_INDETERMINATE},
    };
    for (const auto& c : cases) {
        std::vector<Sample> records(2);
        records[0].enabled = c.first;
        records[1].enabled = c.second;
        // Braces are used because, with parentheses, this line would declare a function taking a
        // span named records.
        SampleDialog dialog{std::span<Sample>(records)};
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(BS_AUTO3STATE, style(dialog.m_hWnd));
        EXPECT_EQ(c.shown, SendDlgItemMessageW(dialog.m_hWnd, IDC_TEST_CHECK, BM_GETCHECK, 0, 0));
    }
}

// With several records, every control except the check box starts blank. The check box is skipped;
// its three-state display is covered by the test above.
TEST(FieldTable, SeveralRecordsStartBlankAndABlankControlChangesNoRecord)
{
    std::vector<Sample> records(2);
    records[0].name = L"一";
    records[0].enabled = TRUE;
    records[0].address = 0x0A000001;
    records[1].name = L"二";
    records[1].colour = 2;
    const std::vector<Sample> before = records;
    SampleDialog dialog{std::span<Sample>(records)};
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    for (const DialogField<Sample>& field : SampleFields()) {
        if (field.control.kind == ControlKind::Check) continue;
        EXPECT_TRUE(ReadFieldControl(hwnd, field.control).blank) << field.control.id;
    }

    // The name's check does not apply to a name left blank.
    Clear(hwnd, IDC_TEST_NUMBER);
    TypeInto(hwnd, IDC_TEST_NUMBER, L"30");
    SelectComboItem(hwnd, IDC_TEST_COMBO, 1);
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    for (size_t i = 0; i < records.size(); ++i) {
        Sample expected = before[i];
        expected.seconds = 30;
        expected.colour = 1;
        EXPECT_EQ(expected, records[i]) << i;
    }
}

// The records hold FALSE, TRUE, FALSE, so the box starts indeterminate. Entering 1 makes it
// checked, and OK then writes TRUE into all three records.
TEST(FieldTable, ACheckBoxTakenOutOfTheIndeterminateStateWritesEveryRecord)
{
    std::vector<Sample> records(3);
    records[1].enabled = TRUE;
    SampleDialog dialog{std::span<Sample>(records)};
    ASSERT_TRUE(dialog.Create());
    // Index 2 is the CheckField, by its position in SampleFields.
    EnterFieldValue(dialog.m_hWnd, SampleFields()[2].control, ControlValue{false, L"", 1});
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(dialog.m_hWnd, IDC_TEST_CHECK, BM_GETCHECK, 0, 0));
    Click(dialog.m_hWnd, IDOK);
    for (const Sample& record : records) EXPECT_TRUE(record.enabled);
}

// Only a whole number with an optional sign and surrounding spaces is read. Commas, decimals,
// letters and a lone sign give 0, and a number too large for the type gives LLONG_MAX.
TEST(FieldTable, NumbersAreReadAsWholeNumbersOrZero)
{
    const struct {
        const wchar_t* text;
        long long value;
    } cases[] = {
        {L"12", 12},     {L" 12 ", 12}, {L"-3", -3},  {L"+7", 7}, {L"", 0}, {L"abc", 0}, {L"3,600", 0}, {L"1.5", 0},
        {L"-", 0},       {L"0", 0},     {L"0042", 42}, {L"99999999999999999999999", LLONG_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, ParseFieldNumber(c.text)) << c.text;
}

// With one record, a blank text, number or address is still written, as an empty text or 0, while
// a blank check, radio or selection is not. With several records, anything blank is left alone.
// Anything entered is always written.
TEST(FieldTable, ABlankControlLeavesItsFieldByKindAndNumberOfRecords)
{
    const struct {
        ControlKind kind;
        bool blank, several, unchanged;
    } cases[] = {
        // One record: an empty text is a text and a blank number or address reads as 0; a blank choice stores nothing.
        {ControlKind::Text, true, false, false},
        {ControlKind::Number, true, false, false},
        {ControlKind::IpAddress, true, false, false},
        {ControlKind::Check, true, false, true},
        {ControlKind::Radio, true, false, true},
        {ControlKind::Selection, true, false, true},
        // Several records: whatever is left blank stays as each record has it.
        {ControlKind::Text, true, true, true},
        {ControlKind::Number, true, true, true},
        {ControlKind::IpAddress, true, true, true},
        {ControlKind::Check, true, true, true},
        // Anything entered is written.
        {ControlKind::Text, false, true, false},
        {ControlKind::Check, false, true, false},
        {ControlKind::Selection, false, false, false},
    };
    for (const auto& c : cases) {
        ControlValue value{c.blank};
        EXPECT_EQ(c.unchanged, LeavesFieldUnchanged(c.kind, value, c.several))
            << static_cast<int>(c.kind) << " blank " << c.blank << " several " << c.several;
    }
}

// CheckFieldValue returns 0 to accept, or otherwise a message id. A range with a message refuses
// and leaves the value as it is. A range without one clamps the value into low..high in place, and
// the predicate, with message 2000, then sees the clamped value: 31 becomes 30 and passes, while 3
// fails.
TEST(FieldTable, ARangeWithAMessageRefusesAndOneWithoutClamps)
{
    FieldControl refusing{1, ControlKind::Number};
    refusing.low = 0;
    refusing.high = 30;
    refusing.rangeMessageId = 14003;
    // This copy keeps the same range but drops the message, so it clamps instead of refusing.
    FieldControl clamping = refusing;
    clamping.rangeMessageId = 0;
    const auto isEven = [](const ControlValue& value) { return value.number % 2 == 0; };
    const struct {
        const char* name;
        const FieldControl& control;
        long long value;
        UINT message;
        long long stored;
    } cases[] = {
        {"inside", refusing, 30, 0, 30},
        {"low end", refusing, 0, 0, 0},
        {"above", refusing, 31, 14003, 31},
        {"negative", refusing, -1, 14003, -1},
        {"above, clamped", clamping, 31, 0, 30},
        {"negative, clamped", clamping, -5, 0, 0},
        {"odd", clamping, 3, 2000, 3},
        // The check sees the clamped value.
        {"odd clamped to even", clamping, 31, 0, 30},
    };
    for (const auto& c : cases) {
        ControlValue value{false, L"", c.value};
        EXPECT_EQ(c.message, CheckFieldValue(c.control, isEven, 2000, value)) << c.name;
        EXPECT_EQ(c.stored, value.number) << c.name;
    }
}

// A text control counts EN_CHANGE and CBN_EDITCHANGE from its own id only. The radio group 20 to
// 22 counts a click on 21 but not one on 23. Focus and drop-down notifications never count.
TEST(FieldTable, OnlyAUserChangeOfAStoredControlCounts)
{
    FieldControl text{10, ControlKind::Text};
    FieldControl radio{20, ControlKind::Radio, 22};
    FieldControl address{30, ControlKind::IpAddress};
    FieldControl selection{40, ControlKind::Selection};
    const struct {
        const FieldControl& control;
        int id;
        UINT code;
        bool change;
    } cases[] = {
        {text, 10, EN_CHANGE, true},
        {text, 10, CBN_EDITCHANGE, true},
        {text, 10, EN_KILLFOCUS, false},
        {text, 11, EN_CHANGE, false},
        {radio, 21, BN_CLICKED, true},
        {radio, 23, BN_CLICKED, false},
        {address, 30, static_cast<UINT>(IPN_FIELDCHANGED), true},
        {address, 30, EN_SETFOCUS, false},
        {selection, 40, CBN_SELCHANGE, true},
        {selection, 40, CBN_DROPDOWN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.change, IsFieldChange(c.control, c.id, c.code)) << c.id << " " << c.code;
    }
}

// An address with blank parts would be stored with zeros there, an address the user never typed.
TEST(FieldTable, AnAddressTypedInPartIsRefusedAtItsControlAndItsTwinsPass)
{
    // A partly typed address is refused with the focus on its first blank part, counted from 0,
    // and the stored address stays as loaded. Four typed parts, including four zeros, are stored;
    // all blank stores 0 for a single record.
    const struct {
        const char* name;
        std::vector<std::wstring> parts;
        bool refused;
        DWORD stored;
        int focusedPart;  // a refusal goes on at the first blank part
    } cases[] = {
        {"the first two parts", {L"192", L"168", L"", L""}, true, 0, 2},
        {"the last part missing", {L"192", L"168", L"1", L""}, true, 0, 3},
        {"the last part only", {L"", L"", L"", L"7"}, true, 0, 0},
        {"a gap in the middle", {L"10", L"", L"0", L"1"}, true, 0, 1},
        {"all four", {L"192", L"168", L"1", L"77"}, false, 0xC0A8014D, -1},
        {"zeros typed", {L"0", L"0", L"0", L"0"}, false, 0, -1},
        {"all blank: no address", {L"", L"", L"", L""}, false, 0, -1},
    };
    for (const auto& c : cases) {
        MessageBoxRecorder boxes;
        Sample record;
        record.address = 0x0A000001;
        SampleDialog dialog(record);
        ASSERT_TRUE(dialog.Create());
        TypeIpAddressParts(dialog.m_hWnd, IDC_TEST_IP, c.parts);
        Click(dialog.m_hWnd, IDOK);
        if (c.refused) {
            // An empty string from RefusalMismatch is the passing result.
            EXPECT_EQ(L"", RefusalMismatch(boxes, dialog.m_hWnd, IDC_TEST_IP, L"アドレスに空欄があります。")) << c.name;
            EXPECT_EQ(c.focusedPart, FocusedAddressPart(dialog.m_hWnd, IDC_TEST_IP)) << c.name;
            EXPECT_EQ(0x0A000001u, record.address) << c.name;
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << c.name;
            EXPECT_EQ(IDOK, dialog.GetResult()) << c.name;
            EXPECT_EQ(c.stored, record.address) << c.name;
        }
    }

    // Several records: a part typed is refused as well; all blank leaves each record's address.
    for (bool partial : {true, false}) {
        MessageBoxRecorder boxes;
        std::vector<Sample> records(2);
        records[0].address = 0x0A000001;
        records[1].address = 0x0A000002;
        SampleDialog dialog{std::span<Sample>(records)};
        ASSERT_TRUE(dialog.Create());
        TypeIpAddressParts(dialog.m_hWnd, IDC_TEST_IP, {partial ? L"172" : L"", L"", L"", L""});
        Click(dialog.m_hWnd, IDOK);
        EXPECT_EQ(partial ? 1u : 0u, boxes.boxes.size()) << partial;
        EXPECT_EQ(0x0A000001u, records[0].address) << partial;
        EXPECT_EQ(0x0A000002u, records[1].address) << partial;
    }
}
