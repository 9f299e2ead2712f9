// Damaged records: what each reader answers for a missing value, a value of the wrong type, bad GUID text and a MAC
// address of the wrong size, and how placements and asset records that are gone read.
#include "StoreTestSupport.h"

using namespace storetest;

namespace {

class RecordReadErrorsTest : public StoreTest {};

TEST_F(RecordReadErrorsTest, DamagedHostValuesFailTheReadAndEveryListing)
{
    // Seventy opening braces as REG_SZ are 71 wide characters with the terminator, 142 bytes. That
    // is too long for the reader, so the ModuleId case expects kMoreData rather than the
    // kInvalidData that bad GUID text gives.
    const std::wstring longGuid(70, L'{');
    const BYTE four[4] = {0x11, 0x22, 0x33, 0x44};
    const BYTE seven[7] = {1, 2, 3, 4, 5, 6, 7};
    // Byte counts include the terminating wide character. L"1" is 2 characters, 4 bytes;
    // L"{not-a-guid}" is 13 characters, 26 bytes; the brace-less GUID is 37 characters, 74 bytes;
    // L"ab" is 3 characters, 6 bytes.
    struct Case {
        const char* what;
        const wchar_t* value;
        DWORD type;  // REG_NONE: delete the value
        const void* data;
        DWORD bytes;
        HRESULT expected;
    } cases[] = {
        {"missing HostName", L"HostName", REG_NONE, nullptr, 0, kNotFound},
        {"missing SyncBroadcastAddress", L"SyncBroadcastAddress", REG_NONE, nullptr, 0, kNotFound},
        {"missing PowerStatus", L"PowerStatus", REG_NONE, nullptr, 0, kNotFound},
        {"missing MACAddress", L"MACAddress", REG_NONE, nullptr, 0, kNotFound},
        {"GroupFlag as text", L"GroupFlag", REG_SZ, L"1", 4, kInvalidData},
        {"GroupFlag as 4-byte binary", L"GroupFlag", REG_BINARY, four, 4, kInvalidData},
        {"DisplayName as number", L"DisplayName", REG_DWORD, four, 4, kInvalidData},
        {"FolderId not a GUID", L"FolderId", REG_SZ, L"{not-a-guid}", 26, kInvalidData},
        {"ModuleId without braces", L"ModuleId", REG_SZ, L"00000000-0000-0000-0000-000000000000",
         74, kInvalidData},
        {"ModuleId longer than 63 characters", L"ModuleId", REG_SZ, longGuid.c_str(), 142, kMoreData},
        {"AssetId not a GUID", L"AssetId", REG_SZ, L"x", 4, kInvalidData},
        {"MAC of 7 bytes", L"MACAddress", REG_BINARY, seven, 7, kMoreData},
        {"MAC as text", L"MACAddress", REG_SZ, L"ab", 6, kInvalidData},
    };
    // Each case adds its own new host, so the damage of one case is made on a fresh record and not
    // on top of an earlier one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHost host = AddHost(L"PC");
        const std::wstring path = RecordPath(L"Hosts", host.HostId);
        // REG_NONE only marks a case that removes the value; no case writes a value of that type.
        if (c.type == REG_NONE) {
            DeleteRawValue(path, c.value);
        } else {
            SetRaw(path, c.value, c.type, c.data, c.bytes);
        }
        CHost read;
        read.Comment = L"untouched";
        std::vector<CHost> hosts;
        EXPECT_EQ(m_store.GetHostsByIds({host.HostId}, hosts), c.expected);
        // A failed read by id is expected to leave the output vector empty, not to hold a partial
        // result.
        EXPECT_TRUE(hosts.empty());
        hosts.clear();
        // GetHosts and GetHostsByGroupMask return the damaged host's code, so one bad host fails
        // the whole listing and not just its own entry.
        EXPECT_EQ(m_store.GetHosts(hosts), c.expected);
        EXPECT_EQ(m_store.GetHostsByGroupMask(0, hosts), c.expected) << "a mask of 0 still reads every host";
        std::vector<GUID> ids = {host.HostId};
        // Every case must delete the damaged host and remove its key. Otherwise the next case's
        // GetHosts would meet this host again and fail with this case's code instead of its own.
        EXPECT_EQ(m_store.DeleteHosts(ids), S_OK) << "a damaged host can always be deleted";
        EXPECT_FALSE(KeyExists(path));
    }
}

// A MACAddress shorter than six bytes still reads. The four stored bytes fill the front and the
// last two come back zero, whereas seven bytes fail with kMoreData above.
TEST_F(RecordReadErrorsTest, ShortMacAddressIsPaddedWithZeros)
{
    CHost host = AddHost(L"PC");
    const BYTE four[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    SetRaw(RecordPath(L"Hosts", host.HostId), L"MACAddress", REG_BINARY, four, 4);
    const BYTE expected[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0, 0};
    EXPECT_EQ(memcmp(ReadHost(host.HostId).MACAddress, expected, 6), 0);
}

// The same kinds of damage are applied to folder, network, group and external program records,
// each checked through the reader of its own list.
TEST_F(RecordReadErrorsTest, DamagedRecordsOfTheOtherListsFailTheirReads)
{
    CFolder folder = Folder(L"A");
    ASSERT_EQ(m_store.AddFolder(folder), S_OK);
    CNetwork network;
    network.NetworkName = L"LAN";
    ASSERT_EQ(m_store.AddNetwork(network), S_OK);
    CExternalProgram program;
    program.Title = L"vnc";
    ASSERT_EQ(m_store.AddExternalProgram(program), S_OK);

    // Each case carries its own reader lambda, so the call that should fail matches the list whose
    // record was damaged.
    struct Case {
        const char* what;
        std::wstring path;
        const wchar_t* value;
        bool remove;
        HRESULT expected;
        std::function<HRESULT()> read;
    } cases[] = {
        {"folder without FolderName", RecordPath(L"Folders", folder.FolderId), L"FolderName", true, kNotFound,
         [&] { CFolder f; return m_store.GetFolder(folder.FolderId, f); }},
        {"folder with text FolderAttribute", RecordPath(L"Folders", folder.FolderId), L"FolderAttribute", false,
         kInvalidData, [&] { CFolder f; return m_store.GetFolder(folder.FolderId, f); }},
        {"network with text SubnetMask", RecordPath(L"Networks", network.NetworkId), L"SubnetMask", false,
         kInvalidData, [&] { std::vector<CNetwork> n; return m_store.GetNetworks(n); }},
        {"group with text GroupFlag", RecordPath(L"Groups", GroupIdOf(3)), L"GroupFlag", false, kInvalidData,
         [&] { std::vector<CGroup> g; return m_store.GetGroups(g); }},
        {"program without Title", RecordPath(L"ExternalPrograms", program.ExternalProgramId), L"Title", true,
         kNotFound, [&] { std::vector<CExternalProgram> p; return m_store.GetExternalPrograms(p); }},
    };
    // Cases run in order on shared records without restoring them. The second folder case
    // therefore reads a folder that also lacks FolderName, and it still expects kInvalidData from
    // the text FolderAttribute.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.remove) {
            DeleteRawValue(c.path, c.value);
        } else {
            // FolderAttribute, SubnetMask and GroupFlag are kept as REG_DWORD (see
            // RegistryLayoutTest), so writing L"1" as text gives them the wrong type.
            SetRawText(c.path, c.value, L"1");
        }
        EXPECT_EQ(c.read(), c.expected);
    }
    // NewId() yields an id no record has, so the lookup misses.
    CFolder missing;
    missing.FolderName = L"untouched";
    EXPECT_EQ(m_store.GetFolder(NewId(), missing), kNotFound);
    // On kNotFound the caller's record is not overwritten, so the field set before the call is
    // still there.
    EXPECT_EQ(missing.FolderName, L"untouched") << "a failed read leaves the caller's record";
}

TEST_F(RecordReadErrorsTest, PlacementOfADeletedProgramIsSkippedUntilTheHostIsWritten)
{
    CExternalProgram keep, gone;
    keep.Title = L"keep";
    gone.Title = L"gone";
    ASSERT_EQ(m_store.AddExternalProgram(keep), S_OK);
    ASSERT_EQ(m_store.AddExternalProgram(gone), S_OK);
    CHost host = Host(L"PC");
    // The program to be lost is placed first, so the check below shows that the placement after it
    // still reads with its own title.
    for (const auto& program : {gone, keep}) {
        CExternalProgramOrder placement;
        // Assigning through the base class copies the program's fields, including
        // ExternalProgramId, into the placement.
        static_cast<CExternalProgram&>(placement) = program;
        host.ExternalProgramOrders.push_back(placement);
    }
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    // The program key is removed directly rather than through DeleteExternalProgram, so the host's
    // placement that points to it stays behind.
    DeleteRawKey(RecordPath(L"ExternalPrograms", gone.ExternalProgramId));

    CHost read = ReadHost(host.HostId);
    ASSERT_EQ(read.ExternalProgramOrders.size(), 1u);
    EXPECT_EQ(read.ExternalProgramOrders[0].Title, L"keep");
    // Reading drops the orphaned placement only from the result; both placement subkeys are still
    // in the registry.
    EXPECT_EQ(SubKeys(RecordPath(L"Hosts", host.HostId) + L"\\ExternalProgramOrders").size(), 2u);

    std::vector<CHost> hosts = {read};
    // Writing back the read host, which holds one placement, replaces the stored placements. Only
    // then does the orphaned subkey go away.
    ASSERT_EQ(m_store.UpdateHosts(hosts), S_OK);
    EXPECT_EQ(SubKeys(RecordPath(L"Hosts", host.HostId) + L"\\ExternalProgramOrders").size(), 1u);
}

TEST_F(RecordReadErrorsTest, DamagedPlacementFailsTheHostRead)
{
    CExternalProgram program;
    program.Title = L"vnc";
    ASSERT_EQ(m_store.AddExternalProgram(program), S_OK);
    CHost host = Host(L"PC");
    CExternalProgramOrder placement;
    static_cast<CExternalProgram&>(placement) = program;
    host.ExternalProgramOrders.push_back(placement);
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    const std::wstring orders = RecordPath(L"Hosts", host.HostId) + L"\\ExternalProgramOrders";
    // The host has one placement, so the first and only subkey of ExternalProgramOrders is its
    // GUID-named key.
    const std::wstring path = orders + L"\\" + SubKeys(orders)[0];

    // DisplayOrder is stored as REG_DWORD; as text it makes the whole host listing fail.
    SetRawText(path, L"DisplayOrder", L"0");
    std::vector<CHost> hosts;
    EXPECT_EQ(m_store.GetHosts(hosts), kInvalidData);
    // DisplayOrder is restored first, so the second failure comes only from the extra subkey. That
    // subkey names a real program, and only its key name is wrong.
    SetRawDword(path, L"DisplayOrder", 0);
    SetRawText(orders + L"\\not-a-guid", L"ExternalProgramId", GuidToString(program.ExternalProgramId));
    EXPECT_EQ(m_store.GetHosts(hosts), kInvalidData) << "a placement key must be named by a GUID";
}

TEST_F(RecordReadErrorsTest, PlacementsWithTheSameDisplayOrderBothAppear)
{
    CExternalProgram a, b;
    a.Title = L"a";
    b.Title = L"b";
    ASSERT_EQ(m_store.AddExternalProgram(a), S_OK);
    ASSERT_EQ(m_store.AddExternalProgram(b), S_OK);
    CHost host = Host(L"PC");
    for (const auto& program : {a, b}) {
        CExternalProgramOrder placement;
        static_cast<CExternalProgram&>(placement) = program;
        host.ExternalProgramOrders.push_back(placement);
    }
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    const std::wstring orders = RecordPath(L"Hosts", host.HostId) + L"\\ExternalProgramOrders";
    // Both placements get DisplayOrder 5. The read must return both, so an equal order may not
    // make one placement replace the other.
    for (const auto& name : SubKeys(orders)) SetRawDword(orders + L"\\" + name, L"DisplayOrder", 5);
    EXPECT_EQ(ReadHost(host.HostId).ExternalProgramOrders.size(), 2u);
}

TEST_F(RecordReadErrorsTest, AssetRecordsThatAreGoneClearTheirIdsOnRead)
{
    CHost owner = Host(L"owner");
    owner.AssetInfo.SetProperty(L"OSName", L"owner's");
    ASSERT_EQ(m_store.AddHost(owner), S_OK);
    CHost viewer = Host(L"viewer");
    viewer.AssetInfo.SetProperty(L"OSName", L"viewer's");
    ASSERT_EQ(m_store.AddHost(viewer), S_OK);
    // The viewer's record now points at the owner's asset record, so a read should show the
    // owner's asset properties on the viewer.
    SetRawText(RecordPath(L"Hosts", viewer.HostId), L"RefedAssetId", GuidToString(owner.AssetId));

    CHost read = ReadHost(viewer.HostId);
    EXPECT_TRUE(GuidEquals(read.RefedAssetId, owner.AssetId));
    EXPECT_EQ(read.AssetInfo.GetProperty(L"OSName"), L"owner's");
    // AssetInfo carries the id of the record actually shown, here the owner's, while the host's
    // own AssetId is untouched.
    EXPECT_TRUE(GuidEquals(read.AssetInfo.AssetId, owner.AssetId));

    // The shown record is gone: the host falls back to its own.
    DeleteRawKey(RecordPath(L"Assets", owner.AssetId));
    read = ReadHost(viewer.HostId);
    // With the referenced record gone, the returned RefedAssetId is cleared and AssetInfo comes
    // from the host's own AssetId.
    EXPECT_TRUE(IsNullGuid(read.RefedAssetId));
    EXPECT_EQ(read.AssetInfo.GetProperty(L"OSName"), L"viewer's");

    // Its own is gone too: no asset information, and the registry keeps the stale ids until the next write.
    DeleteRawKey(RecordPath(L"Assets", viewer.AssetId));
    read = ReadHost(viewer.HostId);
    // With no asset record left, the returned AssetId is cleared too, but this is a read only.
    EXPECT_TRUE(IsNullGuid(read.AssetId));
    EXPECT_TRUE(read.AssetInfo.Properties.empty());
    // The registry value is checked only if present. It must still hold the viewer's original id
    // as text, since reading wrote nothing back.
    for (const auto& [name, value] : Values(RecordPath(L"Hosts", viewer.HostId))) {
        if (name == L"AssetId") {
            EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(value.data.data())), GuidToString(viewer.AssetId));
        }
    }

    // An asset value that is not text is passed over; a host value of the wrong type fails the read.
    SetRawText(RecordPath(L"Assets", owner.AssetId), L"OSName", L"back");
    // Memory is written as a DWORD into the asset record, so the read is expected to skip it and
    // return only the text OSName.
    SetRawDword(RecordPath(L"Assets", owner.AssetId), L"Memory", 8192);
    SetRawText(RecordPath(L"Hosts", viewer.HostId), L"RefedAssetId", GuidToString(owner.AssetId));
    read = ReadHost(viewer.HostId);
    EXPECT_EQ(read.AssetInfo.Properties, (std::map<std::wstring, std::wstring>{{L"OSName", L"back"}}));
    // The same wrong-type damage on the host record's RefedAssetId is not skipped: the host read
    // fails with kInvalidData.
    SetRawDword(RecordPath(L"Hosts", viewer.HostId), L"RefedAssetId", 0);
    std::vector<CHost> hosts;
    EXPECT_EQ(m_store.GetHostsByIds({viewer.HostId}, hosts), kInvalidData);
}

TEST_F(RecordReadErrorsTest, SubkeysNotNamedByAGuidAreNoRecords)
{
    AddHost(L"PC");
    // Subkeys named "stray" are not GUIDs. Listings skip them, unlike a placement key with such a
    // name, which fails the host read above.
    SetRawText(ListPath(L"Hosts") + L"\\stray", L"DisplayName", L"stray");
    SetRawText(ListPath(L"Folders") + L"\\stray", L"FolderName", L"stray");
    std::vector<CHost> hosts;
    ASSERT_EQ(m_store.GetHosts(hosts), S_OK);
    EXPECT_EQ(Names(hosts), std::vector<std::wstring>{L"PC"});
    std::vector<CFolder> folders;
    // GUID_NULL as the parent lists top-level folders. The only subkey under Folders is the stray
    // one, so the list is empty.
    ASSERT_EQ(m_store.GetFolders(GUID_NULL, folders), S_OK);
    EXPECT_TRUE(folders.empty());
}

} // namespace
