// What the registry store writes where, and that a host comes back from it exactly as it went in.
#include "StoreTestSupport.h"

#include <algorithm>
#include <map>

using namespace storetest;

namespace {

// A host with every field away from its default.
CHost FullHost(const std::vector<CExternalProgram>& programs)
{
    CHost host;
    host.PowerStatus = 1;
    host.DHCPClient = 1;
    host.PowerCheckMethod = 3;
    host.PowerOnMethod = 1;
    host.SyncBroadcastAddress = 1;
    host.HostName = L"pc-0042";
    host.IPAddress = 0x0A000102;
    // IPAddress, BroadcastAddress and SubnetMask hold distinct non-zero values, so a value swapped
    // between fields would show up in the comparison.
    host.BroadcastAddress = 0x0A0001FF;
    host.SubnetMask = 0xFFFFFF00;
    const BYTE mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0xF5};
    memcpy(host.MACAddress, mac, 6);
    host.GroupFlag = 0x02000005;
    // Japanese text checks that wide characters survive REG_SZ unchanged.
    host.Comment = L"経理部 2F";
    host.ModuleId = NewId();
    // The ampersand and the percent escape check that ModuleOption is stored exactly as given,
    // with nothing decoded.
    host.ModuleOption = L"Port=8147&Key=a%26b";
    host.DisplayName = L"経理 PC 42";
    host.VirtualMachineControllerId = NewId();
    host.VirtualMachineControllerOption = L"Server=hv1";
    host.UpdateAssetByModule = 1;
    host.AssetInfo.SetProperty(L"OSName", L"Windows 10 Pro");
    host.AssetInfo.SetProperty(L"Memory", L"8192");
    host.AssetInfo.SetProperty(L"Processor", L"x86 ファミリ");
    // DisplayOrder counts down 7, 6, 5, which disagrees with list position. The round-trip test
    // expects 0, 1, 2 back, so the store numbers placements by their place in the list, not by the
    // value given.
    DWORD order = 7;
    for (const auto& program : programs) {
        CExternalProgramOrder placement;
        static_cast<CExternalProgram&>(placement) = program;
        placement.DisplayOrder = order--;
        host.ExternalProgramOrders.push_back(placement);
    }
    return host;
}

CExternalProgram Program(const wchar_t* title)
{
    CExternalProgram program;
    program.Title = title;
    // Every text field differs per title, so each placement's copied fields can be matched to the
    // one right program.
    program.ProgramPath = std::wstring(L"C:\\Tools\\") + title + L".exe";
    program.WorkingDirectory = L"C:\\Tools";
    program.Description = std::wstring(title) + L" の説明";
    return program;
}

// Every field of the host's table, named when it differs.
void ExpectSameHostFields(const CHost& expected, const CHost& actual)
{
    // DescribeRecordDifferences returns the names of differing fields. Comparing with an empty
    // vector makes a failure print those names.
    EXPECT_EQ(DescribeRecordDifferences(expected, actual), std::vector<std::wstring>());
}

std::map<std::wstring, DWORD> TypesOf(const std::wstring& path)
{
    std::map<std::wstring, DWORD> types;
    // Comparing these maps checks both the set of value names and their types, so a missing or
    // extra value fails as well as a wrong type.
    for (const auto& [name, value] : Values(path)) types[name] = value.type;
    return types;
}

class RegistryLayoutTest : public StoreTest {};

TEST_F(RegistryLayoutTest, HostRoundTripKeepsEveryFieldPlacementAndAssetProperty)
{
    GUID folderId = AddFolder(L"経理");
    std::vector<CExternalProgram> programs = {Program(L"vnc"), Program(L"rdp"), Program(L"ssh")};
    for (auto& program : programs) ASSERT_EQ(m_store.AddExternalProgram(program), S_OK);

    CHost host = FullHost(programs);
    host.FolderId = folderId;
    // AddHost fills HostId and AssetId into the caller's record and gives AssetInfo the same
    // AssetId, so the checks below compare against assigned ids.
    ASSERT_EQ(m_store.AddHost(host), S_OK);
    EXPECT_FALSE(IsNullGuid(host.HostId));
    EXPECT_FALSE(IsNullGuid(host.AssetId));
    EXPECT_TRUE(GuidEquals(host.AssetInfo.AssetId, host.AssetId));

    CHost read = ReadHost(host.HostId);
    ExpectSameHostFields(host, read);
    EXPECT_EQ(read.AssetInfo.Properties, host.AssetInfo.Properties);
    EXPECT_TRUE(GuidEquals(read.AssetInfo.AssetId, host.AssetId));

    // Placements come back in list order with DisplayOrder 0, 1, 2, new ids and the programs' own fields.
    ASSERT_EQ(read.ExternalProgramOrders.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& placement = read.ExternalProgramOrders[i];
        // FullHost gave 7, 6 and 5; the read yields 0, 1 and 2 in list order.
        EXPECT_EQ(placement.DisplayOrder, i);
        EXPECT_TRUE(GuidEquals(placement.ExternalProgramId, programs[i].ExternalProgramId));
        EXPECT_EQ(placement.Title, programs[i].Title);
        EXPECT_EQ(placement.ProgramPath, programs[i].ProgramPath);
        EXPECT_EQ(placement.WorkingDirectory, programs[i].WorkingDirectory);
        EXPECT_EQ(placement.Description, programs[i].Description);
        // Each placement has its own non-null id, separate from the program id it points to.
        EXPECT_FALSE(IsNullGuid(placement.ExternalProgramOrderId));
    }

    // Every listing returns the same record.
    std::vector<CHost> all;
    // GetHosts is expected to build the same record as GetHostsByIds, field for field.
    ASSERT_EQ(m_store.GetHosts(all), S_OK);
    ASSERT_EQ(all.size(), 1u);
    ExpectSameHostFields(host, all[0]);
}

TEST_F(RegistryLayoutTest, HostKeyHoldsEveryValueWithItsType)
{
    CExternalProgram program = Program(L"vnc");
    ASSERT_EQ(m_store.AddExternalProgram(program), S_OK);
    CHost host = FullHost({program});
    ASSERT_EQ(m_store.AddHost(host), S_OK);

    // Twenty-one values with their registry types. Placements are a subkey rather than values and
    // so do not appear; asset properties live under Assets.
    const std::map<std::wstring, DWORD> expected = {
        {L"IPAddress", REG_DWORD},        {L"BroadcastAddress", REG_DWORD},
        {L"PowerStatus", REG_DWORD},      {L"HostName", REG_SZ},
        {L"DisplayName", REG_SZ},         {L"Comment", REG_SZ},
        {L"FolderId", REG_SZ},            {L"SubnetMask", REG_DWORD},
        {L"MACAddress", REG_BINARY},      {L"ModuleId", REG_SZ},
        {L"ModuleOption", REG_SZ},        {L"VirtualMachineControllerId", REG_SZ},
        {L"VirtualMachineControllerOption", REG_SZ}, {L"GroupFlag", REG_DWORD},
        {L"DHCPClient", REG_DWORD},       {L"SyncBroadcastAddress", REG_DWORD},
        {L"PowerCheckMethod", REG_DWORD}, {L"PowerOnMethod", REG_DWORD},
        {L"UpdateAssetByModule", REG_DWORD}, {L"AssetId", REG_SZ},
        {L"RefedAssetId", REG_SZ},
    };
    const std::wstring path = RecordPath(L"Hosts", host.HostId);
    EXPECT_EQ(TypesOf(path), expected);
    for (const auto& [name, value] : Values(path)) {
        if (name == L"MACAddress") {
            // The MAC is stored as exactly six bytes of REG_BINARY, with no padding or text form.
            EXPECT_EQ(value.data.size(), 6u);
            EXPECT_EQ(memcmp(value.data.data(), host.MACAddress, 6), 0);
        }
        if (name == L"HostName") {
            // REG_SZ sizes include the terminator. L"pc-0042" is 7 characters plus 1, 16 bytes.
            EXPECT_EQ(value.data.size(), (host.HostName.size() + 1) * sizeof(wchar_t));
        }
        if (name == L"IPAddress") {
            // IPAddress is stored as the DWORD given, not converted to text or to another byte
            // order.
            EXPECT_EQ(*reinterpret_cast<const DWORD*>(value.data.data()), 0x0A000102u);
        }
        if (name == L"FolderId") {
            // FullHost leaves FolderId at GUID_NULL. The value is still written, as braced GUID
            // text, rather than left out.
            EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(value.data.data())),
                      L"{00000000-0000-0000-0000-000000000000}");
        }
    }

    // One placement key with its two values; the asset record with one text value per property.
    const auto placements = SubKeys(path + L"\\ExternalProgramOrders");
    // One program in, one placement subkey out, named by the placement's own id.
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(TypesOf(path + L"\\ExternalProgramOrders\\" + placements[0]),
              (std::map<std::wstring, DWORD>{{L"ExternalProgramId", REG_SZ}, {L"DisplayOrder", REG_DWORD}}));
    // Each asset property becomes one REG_SZ value named after it, including a number such as
    // Memory.
    EXPECT_EQ(TypesOf(RecordPath(L"Assets", host.AssetId)),
              (std::map<std::wstring, DWORD>{{L"OSName", REG_SZ}, {L"Memory", REG_SZ}, {L"Processor", REG_SZ}}));
}

TEST_F(RegistryLayoutTest, OtherRecordsHoldTheirValues)
{
    CFolder folder = Folder(L"本社");
    ASSERT_EQ(m_store.AddFolder(folder), S_OK);
    CNetwork network;
    network.NetworkName = L"LAN";
    network.NetworkAddress = 0xC0A80000;
    network.SubnetMask = 0xFFFF0000;
    ASSERT_EQ(m_store.AddNetwork(network), S_OK);
    CExternalProgram program = Program(L"vnc");
    ASSERT_EQ(m_store.AddExternalProgram(program), S_OK);

    struct Case {
        std::wstring path;
        std::map<std::wstring, DWORD> types;
    } cases[] = {
        {RecordPath(L"Folders", folder.FolderId),
         {{L"ParentFolderId", REG_SZ}, {L"FolderAttribute", REG_DWORD}, {L"FolderName", REG_SZ}}},
        {RecordPath(L"Networks", network.NetworkId),
         {{L"NetworkAddress", REG_DWORD}, {L"SubnetMask", REG_DWORD}, {L"NetworkName", REG_SZ}, {L"Comment", REG_SZ}}},
        {RecordPath(L"ExternalPrograms", program.ExternalProgramId),
         {{L"Title", REG_SZ}, {L"WorkingDirectory", REG_SZ}, {L"ProgramPath", REG_SZ}, {L"Description", REG_SZ}}},
        {RecordPath(L"Groups", GroupIdOf(0)), {{L"GroupName", REG_SZ}, {L"Comment", REG_SZ}, {L"GroupFlag", REG_DWORD}}},
    };
    // The path is printed with a failure, since the map alone does not say which record it came
    // from.
    for (const auto& c : cases) EXPECT_EQ(TypesOf(c.path), c.types) << testing::PrintToString(c.path);
}

TEST_F(RegistryLayoutTest, KeyPathsFollowTheStoreVersion)
{
    // Key paths are relative to HKEY_CURRENT_USER, and the product key follows the version the
    // store was built with.
    EXPECT_EQ(m_store.GetKeyPath(L"Hosts"), L"Software\\Tanwick\\Gavelin 2015\\Settings\\Hosts");
    // A 2010 store constructed without Initialize still answers GetKeyPath; building the path
    // needs no registry access.
    CGavelinRegistryDB old(kStoreVersion2010);
    EXPECT_EQ(old.GetKeyPath(L"Folders"), L"Software\\Tanwick\\Gavelin 2010\\Settings\\Folders");
    // Initialize in the fixture's SetUp created all six lists of the 2015 layout.
    for (const wchar_t* list : {L"Folders", L"Hosts", L"Groups", L"Networks", L"ExternalPrograms", L"Assets"}) {
        EXPECT_TRUE(KeyExists(ListPath(list))) << testing::PrintToString(std::wstring(list));
    }
}

TEST_F(RegistryLayoutTest, HostWrittenByTheEarlierEditionReadsWithoutAssets)
{
    CHost host = AddHost(L"PC1");
    const std::wstring path = RecordPath(L"Hosts", host.HostId);
    // Removing the three asset values gives the shape of a 2010-written host, which the 2015 store
    // must still read.
    for (const wchar_t* name : {L"UpdateAssetByModule", L"AssetId", L"RefedAssetId"}) DeleteRawValue(path, name);

    CHost read = ReadHost(host.HostId);
    EXPECT_EQ(read.DisplayName, L"PC1");
    // Missing asset values read as defaults (zero and GUID_NULL) rather than failing, unlike the
    // missing values in RecordReadErrorsTest.
    EXPECT_EQ(read.UpdateAssetByModule, 0u);
    EXPECT_TRUE(IsNullGuid(read.AssetId));
    EXPECT_TRUE(IsNullGuid(read.RefedAssetId));
    EXPECT_TRUE(read.AssetInfo.Properties.empty());
}

// The 2010 layout: its own product key, no asset records, no asset values, no program descriptions read.
class EarlierEditionStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_old.Initialize(), S_OK); }

    // Members are built in declaration order and destroyed in reverse. The scratch registry is
    // therefore in place before the store is constructed and outlives it.
    ScratchRegistry m_scratch;
    CGavelinRegistryDB m_old{kStoreVersion2010, TestLoader()};
};

TEST_F(EarlierEditionStoreTest, WritesNoAssetValuesAndNoAssetList)
{
    CHost host = Host(L"PC1");
    host.AssetInfo.SetProperty(L"OSName", L"Windows 7");
    // Asset fields are set here only to show that the 2010 store ignores them on write.
    host.UpdateAssetByModule = 1;
    ASSERT_EQ(m_old.AddHost(host), S_OK);
    EXPECT_TRUE(IsNullGuid(host.AssetId));
    EXPECT_FALSE(KeyExists(ListPath(L"Assets", kStoreVersion2010)));
    // The 2010 store writes under its own product key only; the 2015 key is never created.
    EXPECT_FALSE(KeyExists(ProductKey(kStoreVersion2015)));

    auto types = TypesOf(RecordPath(L"Hosts", host.HostId, kStoreVersion2010));
    // Eighteen is the 2015 layout's twenty-one host values less the three asset ones.
    EXPECT_EQ(types.size(), 18u);
    for (const wchar_t* name : {L"UpdateAssetByModule", L"AssetId", L"RefedAssetId"}) {
        EXPECT_EQ(types.count(name), 0u) << testing::PrintToString(std::wstring(name));
    }
    BOOL exists = FALSE;
    EXPECT_EQ(m_old.Exists(&exists), S_OK);
    // Exists checks only the lists of its own version, so the absent Assets list does not count
    // against it.
    EXPECT_TRUE(exists) << "the 2010 layout has no asset list to miss";
}

TEST_F(EarlierEditionStoreTest, MovedDataKeepsIdsAndPlacements)
{
    CExternalProgram program = Program(L"vnc");
    ASSERT_EQ(m_old.AddExternalProgram(program), S_OK);
    CFolder folder = Folder(L"本社");
    ASSERT_EQ(m_old.AddFolder(folder), S_OK);
    CHost host = FullHost({program});
    host.FolderId = folder.FolderId;
    ASSERT_EQ(m_old.AddHost(host), S_OK);

    CGavelinData data;
    // The export carries no asset records and empty program descriptions, because the 2010 layout
    // has neither.
    ASSERT_EQ(m_old.ExportAll(data), S_OK);
    ASSERT_EQ(data.Hosts.size(), 1u);
    EXPECT_TRUE(data.Assets.empty());
    ASSERT_EQ(data.ExternalPrograms.size(), 1u);
    EXPECT_EQ(data.ExternalPrograms[0].Description, L"") << "the 2010 edition's descriptions are not carried over";

    // The 2015 store shares the same scratch registry but uses its own product key, so the import
    // starts from an empty 2015 layout.
    CGavelinRegistryDB current(kStoreVersion2015, TestLoader());
    ASSERT_EQ(current.Initialize(), S_OK);
    ASSERT_EQ(current.ImportAll(data), S_OK);
    std::vector<CHost> hosts;
    ASSERT_EQ(current.GetHosts(hosts), S_OK);
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_TRUE(GuidEquals(hosts[0].HostId, host.HostId));
    EXPECT_EQ(hosts[0].DisplayName, host.DisplayName);
    ASSERT_EQ(hosts[0].ExternalProgramOrders.size(), 1u);
    EXPECT_TRUE(GuidEquals(hosts[0].ExternalProgramOrders[0].ExternalProgramId, program.ExternalProgramId));
    std::wstring path;
    ASSERT_EQ(current.GetFolderPath(hosts[0].FolderId, path), S_OK);
    // The folder path is a leading slash followed by folder names, here one level deep.
    EXPECT_EQ(path, L"/本社");
}

} // namespace
