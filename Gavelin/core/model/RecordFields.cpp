/*
 * Builds one static table of field descriptions per record type, each entry pairing names and a
 * FieldKind with a pointer to the member it describes. The small helpers set the kind and one
 * member pointer, and Since and Status adjust a finished entry, so they nest. Equal and Describe
 * switch on the kind to choose which pointer to follow, and the accessor functions return the
 * tables as spans. The member definitions live in this file, so the explicit instantiations at its
 * end are what other files link against.
 */
#include "RecordFields.h"

#include "base/AddressText.h"
#include "base/Guid.h"
#include "base/Text.h"

#include <cstring>

namespace {

template <typename R>
constexpr RecordField<R> Number(const wchar_t* name, DWORD R::*member, FieldKind kind = FieldKind::Number)
{
    // The kind given here later decides that Equal and Describe follow number, so a DWORD field
    // marked Flag or IPv4 still uses this pointer.
    RecordField<R> field{name, nullptr, kind};
    field.number = member;
    return field;
}
template <typename R>
constexpr RecordField<R> Text(const wchar_t* name, std::wstring R::*member)
{
    RecordField<R> field{name, nullptr, FieldKind::Text};
    field.text = member;
    return field;
}
template <typename R>
constexpr RecordField<R> Guid(const wchar_t* name, GUID R::*member)
{
    RecordField<R> field{name, nullptr, FieldKind::Guid};
    field.guid = member;
    return field;
}
// The record's id: the name of its key in the registry, an element in the data file.
template <typename R>
constexpr RecordField<R> Id(const wchar_t* name, GUID R::*member)
{
    // For an id the name goes to fileName with registryName left null, so FileName() still yields
    // it while the registry side has no value name.
    RecordField<R> field{nullptr, name, FieldKind::Guid};
    field.guid = member;
    return field;
}
template <typename R>
constexpr RecordField<R> Since(RecordField<R> field, DWORD version)
{
    // Both modifiers take the entry by value and return the changed copy, which lets them wrap any
    // helper's result.
    field.since = version;
    return field;
}
template <typename R>
constexpr RecordField<R> Status(RecordField<R> field)
{
    field.status = true;
    return field;
}

// Three host fields are marked as status (BroadcastAddress, IPAddress and PowerStatus), and the
// last three appear only from kStoreVersion2015 on.
const RecordField<CHost> kHostFields[] = {
    Status(Number(L"BroadcastAddress", &CHost::BroadcastAddress, FieldKind::IPv4)),
    Text(L"Comment", &CHost::Comment),
    Text(L"DisplayName", &CHost::DisplayName),
    Guid(L"FolderId", &CHost::FolderId),
    Number(L"GroupFlag", &CHost::GroupFlag),
    Id(L"HostId", &CHost::HostId),
    Text(L"HostName", &CHost::HostName),
    Status(Number(L"IPAddress", &CHost::IPAddress, FieldKind::IPv4)),
    [] {
        // No helper takes the six-byte array member, so this entry is built inline; its kind is
        // Mac, which makes Equal and Describe use mac.
        RecordField<CHost> field{L"MACAddress", nullptr, FieldKind::Mac};
        field.mac = &CHost::MACAddress;
        return field;
    }(),
    Guid(L"ModuleId", &CHost::ModuleId),
    Text(L"ModuleOption", &CHost::ModuleOption),
    Guid(L"VirtualMachineControllerId", &CHost::VirtualMachineControllerId),
    Text(L"VirtualMachineControllerOption", &CHost::VirtualMachineControllerOption),
    Number(L"PowerCheckMethod", &CHost::PowerCheckMethod),
    Number(L"PowerOnMethod", &CHost::PowerOnMethod),
    Status(Number(L"PowerStatus", &CHost::PowerStatus)),
    Number(L"SubnetMask", &CHost::SubnetMask, FieldKind::IPv4),
    Number(L"DHCPClient", &CHost::DHCPClient, FieldKind::Flag),
    Number(L"SyncBroadcastAddress", &CHost::SyncBroadcastAddress, FieldKind::Flag),
    Since(Number(L"UpdateAssetByModule", &CHost::UpdateAssetByModule, FieldKind::Flag), kStoreVersion2015),
    Since(Guid(L"AssetId", &CHost::AssetId), kStoreVersion2015),
    Since(Guid(L"RefedAssetId", &CHost::RefedAssetId), kStoreVersion2015),
};

const RecordField<CFolder> kFolderFields[] = {
    Number(L"FolderAttribute", &CFolder::FolderAttribute),
    Id(L"FolderId", &CFolder::FolderId),
    Text(L"FolderName", &CFolder::FolderName),
    Guid(L"ParentFolderId", &CFolder::ParentFolderId),
};

const RecordField<CGroup> kGroupFields[] = {
    Id(L"GroupId", &CGroup::GroupId),
    Text(L"Comment", &CGroup::Comment),
    Text(L"GroupName", &CGroup::GroupName),
    Number(L"GroupFlag", &CGroup::GroupFlag),
};

const RecordField<CNetwork> kNetworkFields[] = {
    Id(L"NetworkId", &CNetwork::NetworkId),
    Number(L"NetworkAddress", &CNetwork::NetworkAddress, FieldKind::IPv4),
    Number(L"SubnetMask", &CNetwork::SubnetMask, FieldKind::IPv4),
    Text(L"NetworkName", &CNetwork::NetworkName),
    Text(L"Comment", &CNetwork::Comment),
};

const RecordField<CExternalProgram> kExternalProgramFields[] = {
    Id(L"ExternalProgramId", &CExternalProgram::ExternalProgramId),
    Text(L"ProgramPath", &CExternalProgram::ProgramPath),
    Text(L"Title", &CExternalProgram::Title),
    Text(L"WorkingDirectory", &CExternalProgram::WorkingDirectory),
    // The 2010 edition wrote a description but never showed it; it is not carried over.
    [] {
        RecordField<CExternalProgram> field = Since(Text(L"Description", &CExternalProgram::Description),
                                                    kStoreVersion2015);
        // The entry counts as a 2015 field, yet writtenBefore records that 2010 stores also hold
        // it.
        field.writtenBefore = true;
        return field;
    }(),
};

// The store names each placement's key by a new id whenever it writes the host, and writes its position in the
// host's list as DisplayOrder.
const RecordField<CExternalProgramOrder> kExternalProgramOrderFields[] = {
    Id<CExternalProgramOrder>(L"ExternalProgramOrderId", &CExternalProgramOrder::ExternalProgramOrderId),
    Guid<CExternalProgramOrder>(L"ExternalProgramId", &CExternalProgramOrder::ExternalProgramId),
    Number<CExternalProgramOrder>(L"DisplayOrder", &CExternalProgramOrder::DisplayOrder),
};

} // namespace

// Each fixed array converts to a span of its whole length; the arrays are static, so the spans
// stay valid.
std::span<const RecordField<CHost>> HostFields() { return kHostFields; }
std::span<const RecordField<CFolder>> FolderFields() { return kFolderFields; }
std::span<const RecordField<CGroup>> GroupFields() { return kGroupFields; }
std::span<const RecordField<CNetwork>> NetworkFields() { return kNetworkFields; }
std::span<const RecordField<CExternalProgram>> ExternalProgramFields() { return kExternalProgramFields; }
std::span<const RecordField<CExternalProgramOrder>> ExternalProgramOrderFields()
{
    return kExternalProgramOrderFields;
}

template <typename R>
bool RecordField<R>::Equal(const R& a, const R& b) const
{
    switch (kind) {
    case FieldKind::Text: return a.*text == b.*text;
    case FieldKind::Number:
    // A Flag compares the whole stored number, so 1 and 2 differ even though the file writes both
    // as "1".
    case FieldKind::Flag:
    case FieldKind::IPv4: return a.*number == b.*number;
    case FieldKind::Guid: return IsEqualGUID(a.*guid, b.*guid) != FALSE;
    case FieldKind::Mac: return memcmp(a.*mac, b.*mac, 6) == 0;
    }
    // Reached only for a kind value outside the enum.
    return false;
}

template <typename R>
std::wstring RecordField<R>::Describe(const R& record) const
{
    switch (kind) {
    case FieldKind::Text: return record.*text;
    case FieldKind::Number:
    // A Flag is shown as its stored number here, not as the file's "1".
    case FieldKind::Flag: return Format(L"%lu", record.*number);
    case FieldKind::IPv4: return FormatIPv4Address(record.*number);
    case FieldKind::Guid: return GuidToString(record.*guid);
    case FieldKind::Mac: return FormatMacAddress(record.*mac);
    }
    return std::wstring();
}

// Equal and Describe are defined only in this file, so each record type used with
// DescribeRecordDifferences needs its instantiation here.
template struct RecordField<CHost>;
template struct RecordField<CFolder>;
template struct RecordField<CGroup>;
template struct RecordField<CNetwork>;
template struct RecordField<CExternalProgram>;
template struct RecordField<CExternalProgramOrder>;
