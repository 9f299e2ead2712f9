/*
 * Lists every setting once, as a table entry. Each entry pairs the registry value name with a
 * differing file name where there is one, the setting's kind, how it is read, a correction rule
 * and a pointer to its AppConfigValues member. The builder functions fill only the pointer that
 * matches the kind, and Describe and Equal switch on kind to pick that pointer, so an entry's kind
 * and pointer must agree. AppConfig.cpp reads and writes the settings by walking this table in
 * order, and DescribeAppConfigDifferences reports the fields in which two sets of values differ.
 */
#include "AppConfigFields.h"

#include "base/Text.h"

#include <iterator>

namespace {

using V = AppConfigValues;
using K = SettingKind;
using R = RegistryRead;
using S = SettingRule;

// Marks the two entries that are kept in the registry only; most other entries pass nullptr as
// their file name instead.
constexpr const wchar_t* kNotInFile = L"";

// The members in aggregate order are registry name, file name, kind, read, rule, then the number,
// signed, text and texts pointers; each helper stops after the pointer it sets and leaves the
// later ones null.
constexpr AppConfigField Number(const wchar_t* name, const wchar_t* file, K kind, R read, DWORD V::*member,
                                S rule = S::None)
{
    return {name, file, kind, read, rule, member};
}
constexpr AppConfigField Signed(const wchar_t* name, R read, LONG V::*member)
{
    // Signed entries never carry a file name.
    return {name, nullptr, K::Signed, read, S::None, nullptr, member};
}
constexpr AppConfigField Text(const wchar_t* name, std::wstring V::*member, K kind = K::Text)
{
    // Text entries are always read as Typed, and kind chooses plain or expandable text.
    return {name, nullptr, kind, R::Typed, S::None, nullptr, nullptr, member};
}

// Four names in the file differ in letter case from the registry's: "AutoRunDelay", "DataBaseType", "ShowToolBar",
// "StayTaskTray".
const AppConfigField kFields[] = {
    Number(L"AutoRefresh", nullptr, K::Number, R::Raw, &V::AutoRefresh, S::AutoRefresh),
    Number(L"AutorunDelay", L"AutoRunDelay", K::Number, R::Raw, &V::AutorunDelay),
    Number(L"ActionThreads", nullptr, K::Number, R::Raw, &V::ActionThreads, S::ActionThreads),
    Text(L"ConnectionString", &V::ConnectionString),
    Number(L"DatabaseType", L"DataBaseType", K::Flag, R::Typed, &V::DatabaseType, S::DatabaseType),
    Number(L"IgnoreError", nullptr, K::Flag, R::Typed, &V::IgnoreError),
    Number(L"LogoffLinkedActionBySuspend", nullptr, K::Flag, R::Typed, &V::LogoffLinkedActionBySuspend),
    Number(L"LogoffLinkedActionGroupHibernate", nullptr, K::Number, R::Raw, &V::LogoffLinkedActionGroupHibernate),
    Number(L"SkipLogoffLinkedActionByLogoff", nullptr, K::Flag, R::Typed, &V::SkipLogoffLinkedActionByLogoff),
    Number(L"LogoffLinkedActionGroupPowerOff", nullptr, K::Number, R::Raw, &V::LogoffLinkedActionGroupPowerOff),
    Number(L"LogoffLinkedActionGroupSuspend", nullptr, K::Number, R::Raw, &V::LogoffLinkedActionGroupSuspend),
    Number(L"LogonLinkedActionByWakeup", nullptr, K::Flag, R::Typed, &V::LogonLinkedActionByWakeup),
    Number(L"LogonLinkedActionGroupPowerOn", nullptr, K::Number, R::Raw, &V::LogonLinkedActionGroupPowerOn),
    Text(L"NewsUrl", &V::NewsUrl),
    Number(L"PingTimeout", nullptr, K::Number, R::Raw, &V::PingTimeout),
    Number(L"SaveWindowPosition", nullptr, K::Flag, R::Typed, &V::SaveWindowPosition),
    Number(L"ShowFolderBar", nullptr, K::Flag, R::Typed, &V::ShowFolderBar),
    Number(L"ShowNews", nullptr, K::Flag, R::Typed, &V::ShowNews),
    Number(L"ShowStatusBar", nullptr, K::Flag, R::Typed, &V::ShowStatusBar),
    Number(L"ShowToolbar", L"ShowToolBar", K::Flag, R::Typed, &V::ShowToolbar),
    Number(L"SkipPowerOff", nullptr, K::Flag, R::Typed, &V::SkipPowerOff),
    Number(L"StayTasktray", L"StayTaskTray", K::Flag, R::Typed, &V::StayTasktray),
    Number(L"WindowHeight", nullptr, K::Number, R::Raw, &V::WindowHeight),
    Signed(L"WindowPosX", R::Typed, &V::WindowPosX),
    Signed(L"WindowPosY", R::Typed, &V::WindowPosY),
    Number(L"WindowWidth", nullptr, K::Number, R::Raw, &V::WindowWidth),
    Number(L"FolderBarWidth", nullptr, K::Number, R::Raw, &V::FolderBarWidth),
    Number(L"HostListViewStyle", nullptr, K::Number, R::Raw, &V::HostListViewStyle),
    Text(L"HostListViewHeaderItems", &V::HostListViewHeaderItems),
    Text(L"LogOutputFolder", &V::LogOutputFolder, K::ExpandText),
    Number(L"ActionLogMaxViewItems", nullptr, K::Number, R::Raw, &V::ActionLogMaxViewItems),
    Number(L"ActionLogFileSizeLimitMB", nullptr, K::Number, R::Raw, &V::ActionLogFileSizeLimitMB),
    Number(L"EnableActionLog", nullptr, K::Flag, R::Typed, &V::EnableActionLog),
    Number(L"HostListViewGroupingGroupSortItem", nullptr, K::Number, R::Raw, &V::HostListViewGroupingGroupSortItem),
    Text(L"HostListViewGroupingCustomSortKey", &V::HostListViewGroupingCustomSortKey),
    Number(L"HostListViewGroupingSortOrderAscent", nullptr, K::Flag, R::Typed,
           &V::HostListViewGroupingSortOrderAscent),
    Signed(L"HostListViewSortItemIndex", R::Raw, &V::HostListViewSortItemIndex),
    Number(L"HostListViewSortOrderAscent", nullptr, K::Flag, R::Typed, &V::HostListViewSortOrderAscent),
    // Kept in the registry only.
    Number(L"StartupBootGroups", kNotInFile, K::Number, R::Raw, &V::StartupBootGroups),
    {L"CreateProcessMRU", kNotInFile, K::Texts, R::Typed, S::None, nullptr, nullptr, nullptr, &V::CreateProcessMRU},
};

} // namespace

std::span<const AppConfigField> AppConfigFields()
{
    // The span covers the whole array, with its length taken from the array's type.
    return kFields;
}

std::wstring AppConfigField::Describe(const AppConfigValues& values) const
{
    switch (kind) {
    case K::Number:
    // Numbers print as unsigned decimal and signed ones as signed decimal, so a sort index of -1
    // reads as -1.
    case K::Flag: return Format(L"%lu", values.*number);
    case K::Signed: return Format(L"%ld", values.*signedNumber);
    case K::Text:
    case K::ExpandText: return values.*text;
    case K::Texts: {
        std::wstring joined;
        // List entries are joined with '|', so {a, b} gives a|b and an empty list gives an empty
        // text.
        for (const auto& entry : values.*texts) joined += (joined.empty() ? L"" : L"|") + entry;
        return joined;
    }
    }
    // Reached only for a kind value outside the enum.
    return std::wstring();
}

bool AppConfigField::Equal(const AppConfigValues& a, const AppConfigValues& b) const
{
    switch (kind) {
    case K::Number:
    case K::Flag: return a.*number == b.*number;
    case K::Signed: return a.*signedNumber == b.*signedNumber;
    case K::Text:
    case K::ExpandText: return a.*text == b.*text;
    // Two lists are equal only when they hold the same entries in the same order.
    case K::Texts: return a.*texts == b.*texts;
    }
    // A kind outside the enum counts as a difference.
    return false;
}

std::vector<std::wstring> DescribeAppConfigDifferences(const AppConfigValues& a, const AppConfigValues& b)
{
    std::vector<std::wstring> lines;
    // Only the table's fields are compared, so MagicPacketSenders, which the operator== of
    // AppConfigValues does include, is never reported here.
    for (const AppConfigField& field : kFields) {
        if (field.Equal(a, b)) continue;
        // Each line reads name: first | second, for example PingTimeout: 1000 | 500, and two equal
        // sets give an empty list.
        lines.push_back(Format(L"%ls: %ls | %ls", field.registryName, field.Describe(a).c_str(),
                               field.Describe(b).c_str()));
    }
    return lines;
}
