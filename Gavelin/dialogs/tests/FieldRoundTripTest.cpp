// The dialog test pattern: each dialog driven from its own field table. The controls show the record loaded, every
// field is entered through its real control, OK stores exactly what was entered (or what the dialog makes of it).
#include "dialogs/CreateProcessDlg.h"
#include "dialogs/FolderEditDlg.h"
#include "dialogs/GroupEditDlg.h"
#include "dialogs/NetworkEditDlg.h"
#include "testing/DialogDriver.h"
#include "testing/FieldDriver.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

using namespace DialogDriver;

namespace {

// Opens the dialog, checks that it shows `shown`, enters `typed` and presses OK.
template <typename Record>
void EnterAndConfirm(CDialog& dialog, const FieldTable<Record>& fields, const Record& shown, const Record& typed)
{
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(std::vector<int>(), FieldsNotShowing(dialog.m_hWnd, fields, shown));
    EnterFields(dialog.m_hWnd, fields, typed);
    Click(dialog.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
}

CNetwork Network(const wchar_t* name, DWORD address, DWORD mask, const wchar_t* comment)
{
    CNetwork network;
    GuidFromString(L"{6765C615-55F0-4111-B987-C36E2836E8F4}", &network.NetworkId);
    network.NetworkName = name;
    network.NetworkAddress = address;
    network.SubnetMask = mask;
    network.Comment = comment;
    return network;
}

}  // namespace

TEST(FieldRoundTrip, FolderName)
{
    CFolderEditDlg dialog(CFolderEditDlg::FolderProperties);
    dialog.m_folderName = L"東京 本社";
    EnterAndConfirm(dialog, CFolderEditDlg::Fields(), std::wstring(L"東京 本社"), std::wstring(L" 大阪 支社 "));
    EXPECT_EQ(L" 大阪 支社 ", dialog.GetFolderPath());
}

TEST(FieldRoundTrip, GroupComment)
{
    CGroup group;
    group.GroupName = L"Aグループ";
    group.Comment = L"旧";
    const CGroup shown = group;
    CGroup typed = group;
    typed.Comment = L"本社ビル 3F";
    CGroupEditDlg dialog(&group);
    EnterAndConfirm(dialog, CGroupEditDlg::Fields(), shown, typed);
    EXPECT_EQ(typed, group);
}

TEST(FieldRoundTrip, NetworkAddressMaskAndComment)
{
    // The name is no field to type: it follows the address and the mask, and the address stored is the network's.
    const struct {
        CNetwork typed, stored;
    } cases[] = {
        {Network(L"10.1.0.0/16", 0x0A010000, 0xFFFF0000, L"データセンター"),
         Network(L"10.1.0.0/16", 0x0A010000, 0xFFFF0000, L"データセンター")},
        {Network(L"", 0xC0A8014D, 0xFFFFFF00, L""), Network(L"192.168.1.0/24", 0xC0A80100, 0xFFFFFF00, L"")},
    };
    for (const auto& c : cases) {
        CNetwork network = Network(L"192.168.0.0/16", 0xC0A80000, 0xFFFF0000, L"旧");
        const CNetwork shown = network;
        CNetworkEditDlg dialog(&network);
        EnterAndConfirm(dialog, CNetworkEditDlg::Fields(), shown, c.typed);
        EXPECT_EQ(c.stored, network) << c.stored.NetworkName;
    }
}

TEST(FieldRoundTrip, CommandLine)
{
    CAppConfig settings;
    settings.SetCreateProcessMRU({L"notepad.exe"});
    CCreateProcessDlg dialog(settings);
    EnterAndConfirm(dialog, CCreateProcessDlg::Fields(), std::wstring(), std::wstring(L"\tcmd /c dir C:\\ "));
    EXPECT_EQ(L"cmd /c dir C:\\", dialog.GetResultText());
}
