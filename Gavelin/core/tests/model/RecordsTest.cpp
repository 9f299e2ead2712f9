/*
 * Tests the plain record types and the field table that describes them. It checks a host's
 * defaults, that copies and assignment carry every part including placements and asset properties,
 * and how asset properties merge. It also checks how a group bitmask becomes letters. Through
 * FieldsOf and DescribeRecordDifferences it checks that each listed field is both compared by
 * operator== and reported under its own name.
 */
#include "model/Folder.h"
#include "model/Group.h"
#include "model/Host.h"
#include "model/Network.h"
#include "model/RecordFields.h"

#include "base/Text.h"

#include <gtest/gtest.h>

namespace {

GUID NewId()
{
    GUID id;
    CreateGuid(id);
    return id;
}

// Every text field and both ids are set and the description is non-ASCII, so a copy or comparison
// that leaves a field out shows. The title also builds the path, for example "a" gives
// C:\Tools\a.exe.
CExternalProgramOrder Placement(const wchar_t* title, DWORD order)
{
    CExternalProgramOrder p;
    p.Title = title;
    p.ProgramPath = L"C:\\Tools\\" + std::wstring(title) + L".exe";
    p.WorkingDirectory = L"C:\\Tools";
    p.Description = L"説明";
    p.ExternalProgramId = NewId();
    p.ExternalProgramOrderId = NewId();
    p.DisplayOrder = order;
    return p;
}

TEST(Records, DefaultHost)
{
    CHost host;
    EXPECT_EQ(host.PowerStatus, 2u);
    EXPECT_EQ(host.PowerCheckMethod, 1u);
    EXPECT_EQ(host.PowerOnMethod, 0u);
    // ORing the numeric fields gives zero only when every one of them is zero, so one check covers
    // them all.
    EXPECT_EQ(host.DHCPClient | host.SyncBroadcastAddress | host.IPAddress | host.BroadcastAddress | host.SubnetMask |
                  host.GroupFlag | host.UpdateAssetByModule,
              0u);
    for (BYTE b : host.MACAddress) EXPECT_EQ(b, 0);
    // Includes the id nested in AssetInfo, not just the host's own ids.
    for (const GUID* id : {&host.HostId, &host.FolderId, &host.ModuleId, &host.VirtualMachineControllerId,
                           &host.AssetId, &host.RefedAssetId, &host.AssetInfo.AssetId}) {
        EXPECT_TRUE(IsNullGuid(*id));
    }
    EXPECT_TRUE(host.HostName.empty() && host.DisplayName.empty() && host.Comment.empty());
    EXPECT_TRUE(host.ExternalProgramOrders.empty());
    EXPECT_TRUE(host.AssetInfo.Properties.empty());
}

TEST(Records, HostCopiesByValue)
{
    CHost original;
    original.HostId = NewId();
    original.HostName = L"pc-01";
    original.DisplayName = L"経理 PC";
    original.IPAddress = 0xC0A80001;
    const BYTE mac[6] = {0, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    memcpy(original.MACAddress, mac, 6);
    original.ExternalProgramOrders = {Placement(L"a", 0), Placement(L"b", 1), Placement(L"c", 2)};
    original.AssetInfo.AssetId = NewId();
    original.AssetInfo.SetProperty(L"OSName", L"Windows");
    original.AssetInfo.SetProperty(L"Memory", L"8192");

    CHost copy(original);
    // Changing the original afterwards must not reach the copy.
    original.HostName = L"changed";
    original.MACAddress[0] = 0xFF;
    original.ExternalProgramOrders[0].Title = L"changed";
    original.AssetInfo.SetProperty(L"OSName", L"changed");

    EXPECT_EQ(copy.HostName, L"pc-01");
    EXPECT_EQ(copy.DisplayName, L"経理 PC");
    EXPECT_EQ(copy.MACAddress[0], 0);
    EXPECT_EQ(copy.ExternalProgramOrders[0].Title, L"a");
    EXPECT_EQ(copy.GetAssetProperty(L"OSName"), L"Windows");
    EXPECT_EQ(copy.GetAssetProperty(L"Memory"), L"8192");
    // A missing property reads as an empty string, not as a failure.
    EXPECT_EQ(copy.GetAssetProperty(L"Missing"), L"");
    EXPECT_TRUE(GuidEquals(copy.AssetInfo.AssetId, original.AssetInfo.AssetId));
}

TEST(Records, AssigningFewerPlacementsLeavesExactlyThose)
{
    CHost three;
    three.ExternalProgramOrders = {Placement(L"a", 0), Placement(L"b", 1), Placement(L"c", 2)};
    CHost five;
    for (int i = 0; i < 5; ++i) five.ExternalProgramOrders.push_back(Placement(L"x", i));
    five.AssetInfo.SetProperty(L"Old", L"1");

    // Five placements replaced by three must leave exactly three, with no leftovers from the
    // longer vector.
    five = three;
    EXPECT_TRUE(five.ExternalProgramOrders == three.ExternalProgramOrders);
    // operator== must see the whole host, placements and asset info included.
    EXPECT_TRUE(five == three);
    EXPECT_TRUE(five.AssetInfo.Properties.empty()) << "assignment replaces the properties, it does not merge";
}

TEST(Records, AssetInfoMerge)
{
    CAssetInfo info;
    info.AssetId = NewId();
    info.SetProperty(L"A", L"1");
    info.SetProperty(L"B", L"2");
    CAssetInfo other;
    other.AssetId = NewId();
    other.SetProperty(L"B", L"20");
    other.SetProperty(L"C", L"30");
    other.SetProperty(L"c", L"lower");  // names compare with case

    const GUID kept = info.AssetId;
    // Merging adds and overwrites names from other but keeps info's own AssetId: B becomes 20, A
    // stays 1, C and c are both added.
    info.MergeProperties(other);
    EXPECT_TRUE(GuidEquals(info.AssetId, kept));
    EXPECT_EQ(info.Properties, (std::map<std::wstring, std::wstring>{
                                   {L"A", L"1"}, {L"B", L"20"}, {L"C", L"30"}, {L"c", L"lower"}}));
}

TEST(Records, OtherRecordsCopy)
{
    CFolder folder;
    folder.FolderId = NewId();
    folder.ParentFolderId = NewId();
    folder.FolderName = L"東京/本社";
    folder.FolderAttribute = 5;
    folder.ObjectId = NewId();
    CFolder folderCopy = folder;
    EXPECT_TRUE(GuidEquals(folderCopy.ObjectId, folder.ObjectId));
    EXPECT_EQ(folderCopy.FolderName, folder.FolderName);
    EXPECT_EQ(folderCopy.FolderAttribute, 5u);

    CNetwork network;
    network.NetworkName = L"LAN";
    network.NetworkAddress = 0xC0A80000;
    network.SubnetMask = 0xFFFFFF00;
    CNetwork networkCopy = network;
    EXPECT_EQ(networkCopy.NetworkName, L"LAN");
    EXPECT_EQ(networkCopy.SubnetMask, 0xFFFFFF00u);
}

TEST(Records, GroupFlagToLetters)
{
    struct Case {
        DWORD mask;
        const wchar_t* letters;
    } cases[] = {
        {0, L""},
        {1, L"A"},
        {3, L"A,B"},
        {1u | (1u << 25), L"A,Z"},
        {0xFC000000, L""},           // bits 26 to 31 name no group
        {0xFFFFFFFF, L"A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z"},
        {(1u << 2) | (1u << 26), L"C"},
    };
    // Bit n for n from 0 to 25 gives the letter 'A'+n, ascending and comma-separated; higher bits
    // are ignored. For example (1<<2)|(1<<26) gives just "C".
    for (const auto& c : cases) EXPECT_EQ(GroupFlagToLetters(c.mask), c.letters) << std::hex << c.mask;
}

// Changes one field of the table away from its default.
template <typename R>
void ChangeField(const RecordField<R>& field, R& record)
{
    // XOR with 0x5A5A always changes a number, whatever its default, and flipping the last MAC
    // byte always changes the address. A kind with no case here leaves the record as it was, and
    // the size check below then fails for that field.
    switch (field.kind) {
    case FieldKind::Text: record.*field.text = L"変更"; break;
    case FieldKind::Number:
    case FieldKind::Flag:
    case FieldKind::IPv4: record.*field.number ^= 0x5A5A; break;
    case FieldKind::Guid: record.*field.guid = NewId(); break;
    case FieldKind::Mac: (record.*field.mac)[5] ^= 0xFF; break;
    }
}

// Each field of a table changed alone is that one difference and nothing else: a line naming another line's member,
// or a field missing from the comparison, shows here.
template <typename R>
void ExpectEachFieldIsItsOwnDifference()
{
    for (const RecordField<R>& field : FieldsOf<R>()) {
        R changed;
        ChangeField(field, changed);
        // rfind with position 0 is a prefix test: the one difference must begin with this field's
        // own file name and a colon.
        const std::vector<std::wstring> differences = DescribeRecordDifferences(R(), changed);
        ASSERT_EQ(differences.size(), 1u) << ToUtf8(field.FileName());
        EXPECT_EQ(differences[0].rfind(std::wstring(field.FileName()) + L":", 0), 0u) << ToUtf8(differences[0]);
        // The comparison must see the change too, not only the description.
        EXPECT_FALSE(R() == changed) << ToUtf8(field.FileName());
    }
}

TEST(Records, EveryTableFieldIsItsOwnDifference)
{
    // Six tables, each checked field by field through its own FieldsOf list.
    ExpectEachFieldIsItsOwnDifference<CHost>();
    ExpectEachFieldIsItsOwnDifference<CFolder>();
    ExpectEachFieldIsItsOwnDifference<CGroup>();
    ExpectEachFieldIsItsOwnDifference<CNetwork>();
    ExpectEachFieldIsItsOwnDifference<CExternalProgram>();
    ExpectEachFieldIsItsOwnDifference<CExternalProgramOrder>();
}

} // namespace
