/*
 * Tests loading and saving the gvdata file through CGavelinDataXmlSerializer. The fixture runs
 * each Load and Save with a new serializer, inside a scratch folder, with COM initialized.
 * Version300Records builds in code what the data-v300 fixture holds. It serves as the expected
 * result of a load and as the input of round trips, whose outputs ExpectSameData compares. Other
 * tests cover an older file version, bad field texts read as defined values, broken files with
 * their error codes, a read that stops part way, flag and MAC text on writing, and an empty
 * container.
 */
#include "DataExpectations.h"
#include "XmlTestFiles.h"
#include "base/ScopedComInit.h"
#include "xml/GavelinDataXmlSerializer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GavelinDataFile : public testing::Test {
protected:
    // A new serializer for each call, so a save and a later load share no serializer state and the
    // round trip depends only on the file.
    HRESULT Load(const std::wstring& path, CGavelinData& data)
    {
        CGavelinDataXmlSerializer serializer;
        return serializer.LoadFromFile(path.c_str(), data);
    }
    HRESULT Save(const std::wstring& path, const CGavelinData& data)
    {
        CGavelinDataXmlSerializer serializer;
        return serializer.SaveToFile(path.c_str(), data);
    }

    ScopedComInit m_com;
    // Gives each test its own folder for written files, so one test's output never feeds another.
    ScratchFolder m_folder;
};

// Copies the given bytes to the start of MACAddress. Bytes past the list keep their previous
// value.
void SetMac(CHost& host, std::initializer_list<BYTE> bytes)
{
    std::copy(bytes.begin(), bytes.end(), host.MACAddress);
}

// Builds a placement from braced id text. A bad id fails the test through Id.
CExternalProgramOrder Placement(const wchar_t* orderId, const wchar_t* programId, DWORD displayOrder)
{
    CExternalProgramOrder order;
    order.ExternalProgramOrderId = Id(orderId);
    order.ExternalProgramId = Id(programId);
    order.DisplayOrder = displayOrder;
    return order;
}

// What data-v300.gvdata holds.
CGavelinData Version300Records()
{
    CGavelinData data;
    CHost a;
    a.BroadcastAddress = 0xC0A80AFF;
    // Leading and trailing blanks, CR LF, an ampersand and an angle bracket must all come back
    // exactly, so loading neither trims nor loses escaped characters.
    a.Comment = L"  経理 & 総務 <2F>\r\n二行目  ";
    a.DisplayName = L"経理PC-01";
    a.FolderId = Id(L"{22222222-0000-0000-0000-000000000001}");
    // 0x2000003 sets bits 0, 1 and 25, which are the flags of groupA (1) and groupZ (1u << 25)
    // below plus bit 1.
    a.GroupFlag = 0x2000003;
    a.HostId = Id(L"{11111111-0000-0000-0000-000000000001}");
    a.HostName = L"acct-pc01";
    a.IPAddress = 0xC0A80A15;
    SetMac(a, {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F});
    a.ModuleId = Id(L"{55555555-0000-0000-0000-000000000001}");
    // Percent-encoded option text stays as written and is not decoded on reading.
    a.ModuleOption = L"Port=8147&KeyCode=%e3%81%82";
    a.PowerCheckMethod = 2;
    a.PowerOnMethod = 0;
    a.PowerStatus = 1;
    a.SubnetMask = 0xFFFFFF00;
    a.DHCPClient = 5;  // taken as read; only writing turns it into 1
    a.SyncBroadcastAddress = 0;
    a.UpdateAssetByModule = 1;
    a.AssetId = Id(L"{66666666-0000-0000-0000-000000000001}");
    // Placement order: DisplayOrder 0 points at the second program and 1 at the first, so the list
    // order need not follow the program order.
    a.ExternalProgramOrders = {
        Placement(L"{77777777-0000-0000-0000-000000000001}", L"{44444444-0000-0000-0000-000000000002}", 0),
        Placement(L"{77777777-0000-0000-0000-000000000002}", L"{44444444-0000-0000-0000-000000000001}", 1)};
    data.Hosts.push_back(a);

    CHost b;
    b.BroadcastAddress = 0x0A0000FF;
    b.DisplayName = L"Hyper-V guest";
    b.HostId = Id(L"{11111111-0000-0000-0000-000000000002}");
    b.HostName = L"vm-02";
    b.IPAddress = 0x0A000002;
    SetMac(b, {0x00, 0x15, 0x5D, 0x01, 0x02, 0x03});
    // Host b is controlled through a virtual machine controller id and option instead of a module.
    b.VirtualMachineControllerId = Id(L"{88888888-0000-0000-0000-000000000001}");
    b.VirtualMachineControllerOption = L"Server=hv01&VmName=vm-02";
    b.PowerCheckMethod = 3;
    b.PowerOnMethod = 1;
    b.PowerStatus = 0;
    b.SubnetMask = 0xFF000000;
    b.SyncBroadcastAddress = 1;
    b.AssetId = Id(L"{66666666-0000-0000-0000-000000000002}");
    // RefedAssetId points at host a's asset, so a host can reference another host's asset record.
    b.RefedAssetId = Id(L"{66666666-0000-0000-0000-000000000001}");
    data.Hosts.push_back(b);

    CFolder top;
    top.FolderId = Id(L"{22222222-0000-0000-0000-000000000001}");
    top.FolderName = L"本社";
    CFolder floor;
    floor.FolderAttribute = 7;
    floor.FolderId = Id(L"{22222222-0000-0000-0000-000000000002}");
    floor.FolderName = L"3F";
    // floor hangs under top through ParentFolderId.
    floor.ParentFolderId = top.FolderId;
    data.Folders = {top, floor};

    CGroup groupA;
    groupA.GroupId = Id(L"{33333333-0000-0000-0000-000000000001}");
    groupA.Comment = L"朝 8 時に起動";
    groupA.GroupName = L"Aグループ";
    groupA.GroupFlag = 1;
    CGroup groupZ;
    groupZ.GroupId = Id(L"{33333333-0000-0000-0000-00000000001A}");
    groupZ.GroupName = L"Zグループ";
    // Bit 25, the highest of the 26 group flags. Its id ends in 1A, so hex letters in ids must be
    // read too.
    groupZ.GroupFlag = 1u << 25;
    data.Groups = {groupA, groupZ};

    CNetwork network;
    network.NetworkId = Id(L"{99999999-0000-0000-0000-000000000001}");
    network.NetworkAddress = 0xC0A80A00;
    network.SubnetMask = 0xFFFFFF00;
    network.NetworkName = L"本社 LAN";
    network.Comment = L"3 階";
    data.Networks = {network};

    CExternalProgram rdp;
    rdp.ExternalProgramId = Id(L"{44444444-0000-0000-0000-000000000001}");
    rdp.ProgramPath = L"C:\\Windows\\System32\\mstsc.exe";
    rdp.Title = L"リモート デスクトップ";
    rdp.WorkingDirectory = L"C:\\Windows\\System32";
    rdp.Description = L"\"%1\" に接続";
    CExternalProgram vnc;
    vnc.ExternalProgramId = Id(L"{44444444-0000-0000-0000-000000000002}");
    vnc.ProgramPath = L"\\\\fileserver\\tools\\vnc.exe";
    vnc.Title = L"VNC";
    data.ExternalPrograms = {rdp, vnc};

    CAssetInfo asset1;
    asset1.AssetId = Id(L"{66666666-0000-0000-0000-000000000001}");
    asset1.Properties = {{L"tanwick.gavelin.v3.OsName", L"Microsoft Windows 10 Pro"},
                         {L"tanwick.gavelin.v3.Memory", L"16.0 GB"},
                         {L"tanwick.gavelin.v3.AssetName", L"経理 1 号機"}};
    CAssetInfo asset2;
    // An asset with no properties is still a record and must come back as one.
    asset2.AssetId = Id(L"{66666666-0000-0000-0000-000000000002}");
    data.Assets = {asset1, asset2};
    return data;
}

TEST_F(GavelinDataFile, Version300FileLoadsToItsRecords)
{
    CGavelinData data;
    ASSERT_EQ(Load(XmlFixture(L"data-v300.gvdata"), data), S_OK);
    ExpectSameData(Version300Records(), data);
}

// BOM, CR LF, blanks for indentation, comments between records, fields in another order and without the fields
// that came later: read like a version-3.00 file.
TEST_F(GavelinDataFile, Version200FileLoadsLikeVersion300)
{
    CGavelinData data;
    ASSERT_EQ(Load(XmlFixture(L"data-v200.gvdata"), data), S_OK);

    CGavelinData expected;
    CHost host;
    host.HostId = Id(L"{11111111-0000-0000-0000-000000000003}");
    host.HostName = L"srv-03";
    host.DisplayName = L"ファイルサーバー";
    host.IPAddress = 0xAC100003;
    host.BroadcastAddress = 0xAC10FFFF;
    host.SubnetMask = 0xFFFF0000;
    SetMac(host, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    host.GroupFlag = 2;
    host.FolderId = Id(L"{22222222-0000-0000-0000-000000000003}");
    host.ModuleId = Id(L"{55555555-0000-0000-0000-000000000001}");
    host.Comment = L"2010 年導入";
    // Hosts from the older version default to a DHCPClient of 1 here, though no other listed field
    // is set beyond those in the file.
    host.DHCPClient = 1;
    expected.Hosts = {host};
    CFolder folder;
    folder.FolderId = host.FolderId;
    folder.FolderName = L"サーバー";
    expected.Folders = {folder};
    CGroup group;
    group.GroupId = Id(L"{33333333-0000-0000-0000-000000000002}");
    group.GroupName = L"サーバー群";
    group.GroupFlag = 2;
    expected.Groups = {group};
    ExpectSameData(expected, data);
}

// Badly formed field texts never fail a read: numbers become 0, ids GUID_NULL, addresses what the address parser
// answers, a MAC address its default. Any element among the children of a list is a record of it.
TEST_F(GavelinDataFile, BadFieldTextsReadAsDefinedValues)
{
    CGavelinData data;
    ASSERT_EQ(Load(XmlFixture(L"data-bad-fields.gvdata"), data), S_OK);

    CGavelinData expected;
    CHost onlyName;
    onlyName.HostName = L"only-name";
    CHost other;
    other.HostName = L"other-element";  // the first of two counts
    other.GroupFlag = 0;                // "x12"
    other.PowerStatus = 12;             // "12x"
    CHost broken;
    broken.IPAddress = 0xFFFFFFFF;         // "192.168.1.300"
    broken.BroadcastAddress = 0xFFFFFFFF;  // a name
    broken.SubnetMask = 0xFFFFFFFF;        // empty text
    broken.DHCPClient = 0;                 // "yes"
    broken.PowerCheckMethod = 0;           // "abc", not the default 1
    // Every id is GUID_NULL: unbraced, a bad digit, trailing text, wrong group lengths, a ProgID, empty.
    broken.ExternalProgramOrders = {
        Placement(L"{77777777-0000-0000-0000-000000000009}", L"{00000000-0000-0000-0000-000000000000}", 3)};
    // Hosts appear in file order. other-element counts as a host though its element name differs.
    expected.Hosts = {onlyName, other, broken};
    CGroup group;
    group.GroupId = Id(L"{33333333-0000-0000-0000-000000000001}");
    group.GroupFlag = 1;
    expected.Groups = {group};
    CNetwork network;
    network.NetworkName = L"bad";
    network.NetworkAddress = 0x0A000001;  // "10.1" is an address to the parser
    network.SubnetMask = 0xFFFFFFFF;
    expected.Networks = {network};
    CAssetInfo asset;
    asset.AssetId = Id(L"{66666666-0000-0000-0000-000000000009}");
    // Properties compare as a whole map, so a missing, extra or changed key fails.
    asset.Properties = {{L"Color", L"blue"}, {L"Size", L" L "}};  // the later of two wins; blanks stay
    expected.Assets = {asset};
    ExpectSameData(expected, data);
    for (BYTE b : data.Hosts[2].MACAddress) EXPECT_EQ(b, 0);  // "00-1B-..." is no MAC text
}

TEST_F(GavelinDataFile, BrokenFilesFailWithTheirCode)
{
    // A missing file gives the same E_FAIL as a truncated or badly named one, so callers cannot
    // tell these cases apart by code.
    struct Case {
        const wchar_t* file;
        HRESULT result;
    } cases[] = {
        {L"data-wrong-root.gvdata", E_XML_INVALID_DATA},
        {L"data-bad-version.gvdata", E_FILE_VERSION_NOT_SUPPORTED},
        {L"data-truncated.gvdata", E_FAIL},
        {L"data-invalid-name.gvdata", E_FAIL},
        {L"data-no-assets.gvdata", E_POINTER},
        {L"no-such-file.gvdata", E_FAIL},
    };
    for (const auto& c : cases) {
        CGavelinData data;
        // A fresh container for each case, so no case sees records left by another.
        EXPECT_EQ(Load(XmlFixture(c.file), data), c.result) << c.file;
    }
}

// Reading stops at the first list that fails: the lists before it are complete. The callers discard the container.
TEST_F(GavelinDataFile, MissingListFailsAfterTheListsBeforeIt)
{
    CGavelinData data;
    ASSERT_EQ(Load(XmlFixture(L"data-no-assets.gvdata"), data), E_POINTER);
    CGavelinData expected = Version300Records();
    // data-no-assets holds the same lists as data-v300 without Assets, so everything read before
    // the failure must match the full records.
    expected.Assets.clear();
    ExpectSameData(expected, data);
}

TEST_F(GavelinDataFile, SaveAndLoadGiveBackTheRecords)
{
    CGavelinData data = Version300Records();
    // Writing turns the 5 into 1, so the expected copy must already hold what comes back.
    data.Hosts[0].DHCPClient = 1;
    // The host's own asset information is not carried; its asset records travel in Assets.
    data.Hosts[0].AssetInfo.SetProperty(L"not.carried", L"x");
    std::wstring path = m_folder.Path(L"roundtrip.gvdata");
    ASSERT_EQ(Save(path, data), S_OK);
    CGavelinData loaded;
    ASSERT_EQ(Load(path, loaded), S_OK);
    ExpectSameData(data, loaded);
    // A property on the host's own AssetInfo is dropped rather than saved.
    EXPECT_TRUE(loaded.Hosts[0].AssetInfo.Properties.empty());
}

TEST_F(GavelinDataFile, FlagsAreWrittenAsOneOrZero)
{
    CGavelinData data;
    data.Hosts.resize(1);
    // Any nonzero flag is written as 1, including a value with only the top bit set. A zero flag
    // is written as 0.
    data.Hosts[0].DHCPClient = 5;
    data.Hosts[0].SyncBroadcastAddress = 0x80000000;
    data.Hosts[0].UpdateAssetByModule = 0;
    // Single-digit bytes must be written padded to two uppercase hex digits, with colons between
    // them.
    SetMac(data.Hosts[0], {0x0A, 0x0B, 0xC, 0xD, 0xE, 0xF});
    std::wstring path = m_folder.Path(L"flags.gvdata");
    ASSERT_EQ(Save(path, data), S_OK);
    // The raw bytes of the file are searched for exact element text, so these checks expect no
    // blanks inside the elements.
    std::string text = ReadBytes(path);
    EXPECT_NE(text.find("<DHCPClient>1</DHCPClient>"), std::string::npos);
    EXPECT_NE(text.find("<SyncBroadcastAddress>1</SyncBroadcastAddress>"), std::string::npos);
    EXPECT_NE(text.find("<UpdateAssetByModule>0</UpdateAssetByModule>"), std::string::npos);
    EXPECT_NE(text.find("<MACAddress>0A:0B:0C:0D:0E:0F</MACAddress>"), std::string::npos);
    CGavelinData loaded;
    ASSERT_EQ(Load(path, loaded), S_OK);
    // Reading back gives the written 1, not the original 5 or 0x80000000.
    EXPECT_EQ(loaded.Hosts[0].DHCPClient, 1u);
    EXPECT_EQ(loaded.Hosts[0].SyncBroadcastAddress, 1u);
}

TEST_F(GavelinDataFile, EmptyContainerWritesEmptyListsAndReadsBackEmpty)
{
    std::wstring path = m_folder.Path(L"empty.gvdata");
    ASSERT_EQ(Save(path, CGavelinData()), S_OK);
    std::string text = ReadBytes(path);
    // Each list is written even when it is empty, as a self-closing element.
    for (const char* list : {"<Hosts/>", "<Folders/>", "<Groups/>", "<Networks/>", "<ExternalPrograms/>", "<Assets/>"}) {
        EXPECT_NE(text.find(list), std::string::npos) << list;
    }
    CGavelinData loaded;
    ASSERT_EQ(Load(path, loaded), S_OK);
    // A default container survives the round trip with all lists empty.
    ExpectSameData(CGavelinData(), loaded);
}

} // namespace
