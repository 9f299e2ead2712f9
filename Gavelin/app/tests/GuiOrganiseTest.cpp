// The organising commands of the real Gavelin.exe, driven from this process as a user would: folders, networks and
// groups through the tree and the dialogs, hosts moved with the folder choice, and a data file written and read back
// through the platform's own file dialogs. The program and this test share the prefix's own HKEY_CURRENT_USER; each
// case starts from an empty product key and removes it again.
#include "app/AppRules.h"
#include "base/ScopedComInit.h"
#include "model/Folder.h"
#include "model/Host.h"
#include "model/Network.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "support/TestPaths.h"
#include "testing/GuiDriver.h"
#include "testing/ProgramFixture.h"
#include "xml/GavelinDataXmlSerializer.h"

#include <commctrl.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The file name box and the OK button of the platform's file dialogs.
constexpr int kFileNameEdit = 1152;

// The store as the program opens it: the shipped initial data beside the program gives the groups A to Z.
HRESULT ShippedData(CGavelinData& data)
{
    return CGavelinDataXmlSerializer().LoadFromFile(BinPath(L"Gavelin.gvdata").c_str(), data);
}

class GuiOrganise : public ProgramFixture {
protected:
    // The program, once it has listed its hosts.
    HWND Start()
    {
        HWND main = ProgramFixture::Start(m_program);
        if (main) m_tree = GuiDriver::FindControl(main, IDW_FOLDER_TREE);
        return main;
    }
    void Exit(HWND main) { EXPECT_EQ(0u, ProgramFixture::Exit(m_program, main)); }

    // Selects a node as a click would, by its path of texts from the product root.
    void Select(const std::vector<std::wstring>& path) { GuiDriver::SelectTreeNode(m_tree, path); }
    // The tree as (depth, text), depth first.
    std::vector<std::pair<int, std::wstring>> Tree() const
    {
        std::vector<std::pair<int, std::wstring>> shown;
        for (const auto& node : GuiDriver::ReadTree(m_tree)) shown.emplace_back(node.depth, node.text);
        return shown;
    }
    bool TreeHas(int depth, const std::wstring& text) const
    {
        const auto shown = Tree();
        return std::find(shown.begin(), shown.end(), std::make_pair(depth, text)) != shown.end();
    }
    // Runs a command that opens one of our dialogs, and lets the user act there; the dialog must close.
    template <typename Act>
    void InDialog(HWND main, UINT command, UINT templateId, Act act)
    {
        ASSERT_TRUE(GuiDriver::SendCommand(main, command));
        GuiDriver::RemoteDialog dialog = GuiDriver::WaitForDialog(main, templateId, kWait);
        act(dialog);
        dialog.WaitClosed(kWait);
    }
    // The platform's file dialog of a file command: the path typed into its name box, then OK.
    void ChooseFile(HWND main, UINT command, const std::wstring& path)
    {
        ASSERT_TRUE(GuiDriver::SendCommand(main, command));
        // Not one of ours: the driver finds it as it finds a message box.
        GuiDriver::RemoteDialog dialog(GuiDriver::WaitForMessageBox(main, kWait).Window());
        ASSERT_TRUE(dialog.HasControl(kFileNameEdit)) << "no file dialog";
        dialog.Clear(kFileNameEdit);
        dialog.Type(kFileNameEdit, path);
        dialog.Click(IDOK);
        dialog.WaitClosed(kWait);
    }
    // The names the host list shows, once it shows that many.
    std::vector<std::wstring> ListedNames(HWND main, size_t count)
    {
        std::vector<std::wstring> names;
        WaitForHostList(main, count, names);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The store's initial data comes through the XML reader.
    ScopedComInit m_com;
    GuiDriver::Program m_program;
    HWND m_tree = nullptr;
};

}  // namespace

TEST_F(GuiOrganise, OnAnEmptyStoreTheUserBuildsFoldersANetworkAndAGroupComment)
{
    HWND main = Start();
    ASSERT_NE(nullptr, main);
    ASSERT_NE(nullptr, m_tree);
    const std::wstring root = L"Gavelin";
    const std::wstring folders = L"フォルダ";

    Select({root, folders});
    InDialog(main, ID_FOLDER_NEW, IDD_FOLDER_EDIT, [](GuiDriver::RemoteDialog& dialog) {
        dialog.Type(IDC_FOLDER_NAME, L"本社");
        dialog.Click(IDOK);
    });
    Select({root, folders, L"本社"});
    InDialog(main, ID_FOLDER_NEW, IDD_FOLDER_EDIT, [](GuiDriver::RemoteDialog& dialog) {
        dialog.Type(IDC_FOLDER_NAME, L"支店");
        dialog.Click(IDOK);
    });
    ASSERT_TRUE(GuiDriver::WaitUntil([&] { return TreeHas(3, L"支店"); }, kWait));
    Select({root, folders, L"本社", L"支店"});
    InDialog(main, ID_FOLDER_PROPERTIES, IDD_FOLDER_EDIT, [](GuiDriver::RemoteDialog& dialog) {
        EXPECT_EQ(L"支店", dialog.Text(IDC_FOLDER_NAME));
        dialog.Clear(IDC_FOLDER_NAME);
        dialog.Type(IDC_FOLDER_NAME, L"大阪支店");
        dialog.Click(IDOK);
    });

    // To the top, through the folder choice.
    Select({root, folders, L"本社", L"大阪支店"});
    InDialog(main, ID_FOLDER_MOVE, IDD_FOLDER_SELECT, [&](GuiDriver::RemoteDialog& dialog) {
        dialog.SelectTreeNode(IDW_FOLDER_TREE, {root, folders});
        dialog.Click(IDOK);
    });
    ASSERT_TRUE(GuiDriver::WaitUntil([&] { return TreeHas(2, L"大阪支店"); }, kWait));

    Select({root, L"ネットワーク"});
    InDialog(main, ID_NETWORK_NEW, IDD_NETWORK_EDIT, [](GuiDriver::RemoteDialog& dialog) {
        dialog.SetIpAddress(IDC_NETWORK_ADDRESS, 0xC0A80A00);
        dialog.SetIpAddress(IDC_SUBNET_MASK, 0xFFFFFF00);
        dialog.Click(IDOK);
    });
    Select({root, L"グループ", L"Aグループ"});
    InDialog(main, ID_GROUP_PROPERTIES, IDD_GROUP_EDIT, [](GuiDriver::RemoteDialog& dialog) {
        dialog.Type(IDC_COMMENT, L"本社");
        dialog.Click(IDOK);
    });

    EXPECT_TRUE(TreeHas(2, L"本社"));
    EXPECT_TRUE(TreeHas(2, L"大阪支店"));
    EXPECT_FALSE(TreeHas(3, L"支店"));
    EXPECT_TRUE(TreeHas(2, L"192.168.10.0/24"));
    EXPECT_TRUE(TreeHas(2, L"Aグループ (本社)"));

    // What the tree shows is what the store holds.
    CGavelinRegistryDB store(kStoreVersion2015, ShippedData);
    std::vector<CFolder> top;
    ASSERT_EQ(S_OK, store.GetFolders(GUID_NULL, top));
    ASSERT_EQ(2u, top.size());
    std::vector<std::wstring> names = {top[0].FolderName, top[1].FolderName};
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"大阪支店", L"本社"}), names);
    for (const CFolder& folder : top) {
        std::vector<CFolder> below;
        ASSERT_EQ(S_OK, store.GetFolders(folder.FolderId, below));
        EXPECT_TRUE(below.empty());
    }
    std::vector<CNetwork> networks;
    ASSERT_EQ(S_OK, store.GetNetworks(networks));
    ASSERT_EQ(1u, networks.size());
    EXPECT_EQ(0xC0A80A00u, networks[0].NetworkAddress);
    EXPECT_EQ(0xFFFFFF00u, networks[0].SubnetMask);
    std::vector<CGroup> groups;
    ASSERT_EQ(S_OK, store.GetGroups(groups));
    EXPECT_EQ(L"本社", groups.at(0).Comment);
    Exit(main);
}

TEST_F(GuiOrganise, ADataFileBringsBackADeletedFolderWithItsHostsAndTheirIds)
{
    ScratchFolder folder;
    std::vector<GUID> ids;
    GUID head = GUID_NULL;
    {
        CGavelinRegistryDB store(kStoreVersion2015, ShippedData);
        ASSERT_EQ(S_OK, store.Initialize());
        CFolder office;
        office.FolderName = L"本社";
        ASSERT_EQ(S_OK, store.AddFolder(office));
        head = office.FolderId;
        for (const wchar_t* name : {L"pc-01", L"pc-02", L"pc-03", L"pc-04"}) {
            CHost host;
            host.DisplayName = host.HostName = name;
            host.PowerCheckMethod = PowerCheckNone;
            host.FolderId = GUID_NULL;
            ASSERT_EQ(S_OK, store.AddHost(host));
            ids.push_back(host.HostId);
        }
    }
    HWND main = Start();
    ASSERT_NE(nullptr, main);
    // Three of the four top-level hosts into "本社", through the folder choice.
    Select({L"Gavelin", L"すべてのホスト"});
    HWND list = GuiDriver::FindControl(main, IDW_PANE_FIRST);
    ASSERT_EQ(4u, ListedNames(main, 4).size());
    std::vector<int> rows;
    const auto shown = GuiDriver::ReadList(list, 1);
    for (size_t row = 0; row < shown.size(); ++row) {
        if (shown[row][0] != L"pc-04") rows.push_back(static_cast<int>(row));
    }
    ASSERT_TRUE(GuiDriver::SelectListRows(list, rows));
    InDialog(main, ID_HOST_MOVE_TO_FOLDER, IDD_FOLDER_SELECT, [](GuiDriver::RemoteDialog& dialog) {
        dialog.SelectTreeNode(IDW_FOLDER_TREE, {L"Gavelin", L"フォルダ", L"本社"});
        dialog.Click(IDOK);
    });
    Select({L"Gavelin", L"フォルダ", L"本社"});
    EXPECT_EQ((std::vector<std::wstring>{L"pc-01", L"pc-02", L"pc-03"}), ListedNames(main, 3));

    const std::wstring path = folder.Path(L"バックアップ.gvdata");
    ChooseFile(main, ID_BACKUP_EXPORT, path);
    ASSERT_TRUE(GuiDriver::WaitUntil([&] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                     kWait));

    // The folder goes with its hosts.
    ASSERT_TRUE(GuiDriver::SendCommand(main, ID_FOLDER_DELETE));
    GuiDriver::RemoteMessageBox question = GuiDriver::WaitForMessageBox(main, kWait);
    question.Press(IDYES);
    question.WaitClosed(kWait);
    ASSERT_TRUE(GuiDriver::WaitUntil([&] { return !TreeHas(2, L"本社"); }, kWait));
    {
        CGavelinRegistryDB store(kStoreVersion2015, ShippedData);
        std::vector<CHost> left;
        ASSERT_EQ(S_OK, store.GetHosts(left));
        ASSERT_EQ(1u, left.size());
        EXPECT_EQ(L"pc-04", left[0].DisplayName);
    }

    // Read back: the tree and the list show them again, with their ids.
    ChooseFile(main, ID_BACKUP_IMPORT, path);
    ASSERT_TRUE(GuiDriver::WaitUntil([&] { return TreeHas(2, L"本社"); }, kWait));
    Select({L"Gavelin", L"すべてのホスト"});
    EXPECT_EQ((std::vector<std::wstring>{L"pc-01", L"pc-02", L"pc-03", L"pc-04"}), ListedNames(main, 4));
    Select({L"Gavelin", L"フォルダ", L"本社"});
    EXPECT_EQ((std::vector<std::wstring>{L"pc-01", L"pc-02", L"pc-03"}), ListedNames(main, 3));
    {
        CGavelinRegistryDB store(kStoreVersion2015, ShippedData);
        std::vector<CHost> back;
        ASSERT_EQ(S_OK, store.GetHostsByIds(ids, back));
        ASSERT_EQ(4u, back.size());
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(IsEqualGUID(head, back[i].FolderId)) << i;
    }
    Exit(main);
}
