/*
 * Exercises CNetworkEditDlg: its static conversions between a subnet mask and a prefix length, and
 * the dialog driven through its controls. The address, mask and prefix length fields are kept in
 * step. The name shown is the masked address with its prefix length. OK writes the masked address,
 * mask, name and comment into the CNetwork passed in, while Cancel, an invalid mask or a
 * half-typed address leave that record as it was. A record without a NetworkId opens with a
 * different title from one that has one.
 */
#include "testing/DialogDriver.h"
#include "dialogs/NetworkEditDlg.h"
#include "res/Resource.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

using namespace DialogDriver;

TEST(NetworkEditDlg, AMaskIsValidOnlyAsARunOfLeadingOnes)
{
    // Every length from 0 to 32 round-trips through its mask.
    for (UINT length = 0; length <= 32; ++length) {
        DWORD mask = CNetworkEditDlg::MaskOfPrefixLength(length);
        UINT back = 99;
        EXPECT_TRUE(CNetworkEditDlg::PrefixLengthOfMask(mask, back)) << length;
        EXPECT_EQ(length, back);
    }
    EXPECT_EQ(0u, CNetworkEditDlg::MaskOfPrefixLength(0));
    EXPECT_EQ(0xFFFFFF00u, CNetworkEditDlg::MaskOfPrefixLength(24));
    EXPECT_EQ(0xFFFFFFFFu, CNetworkEditDlg::MaskOfPrefixLength(32));
    // Each mask has a one bit below a zero bit, as 0x7FFFFFFF does with its top bit clear; a
    // refusal leaves the out value at 99.
    const DWORD invalid[] = {0xFF00FF00, 0x00FFFFFF, 0xFFFFFF01, 0x80000001, 0x7FFFFFFF, 0xFFFEFFFF};
    for (DWORD mask : invalid) {
        UINT length = 99;
        EXPECT_FALSE(CNetworkEditDlg::PrefixLengthOfMask(mask, length)) << std::hex << mask;
        EXPECT_EQ(99u, length);
    }
}

TEST(NetworkEditDlg, OkStoresTheNetworkAddressMaskAndName)
{
    const struct {
        DWORD address, mask, storedAddress;
        const wchar_t* name;
    } cases[] = {
        {0xC0A8014D, 0xFFFFFF00, 0xC0A80100, L"192.168.1.0/24"},
        {0x0A010203, 0xFF000000, 0x0A000000, L"10.0.0.0/8"},
        {0xC0A8014D, 0x00000000, 0x00000000, L"0.0.0.0/0"},
        {0xC0A8014D, 0xFFFFFFFF, 0xC0A8014D, L"192.168.1.77/32"},
    };
    for (const auto& c : cases) {
        CNetwork network;
        // A prior comment, so the case shows that OK replaces it.
        network.Comment = L"旧";
        CNetworkEditDlg dialog(&network);
        ASSERT_TRUE(dialog.Create());
        HWND hwnd = dialog.m_hWnd;
        EXPECT_EQ(L"ネットワークを作成", Text(hwnd));
        TypeIpAddress(hwnd, IDC_NETWORK_ADDRESS, c.address);
        TypeIpAddress(hwnd, IDC_SUBNET_MASK, c.mask);
        Clear(hwnd, IDC_COMMENT);
        TypeInto(hwnd, IDC_COMMENT, L"本社");
        Click(hwnd, IDOK);
        EXPECT_EQ(IDOK, dialog.GetResult()) << c.name;
        EXPECT_EQ(c.storedAddress, network.NetworkAddress) << c.name;
        EXPECT_EQ(c.mask, network.SubnetMask) << c.name;
        EXPECT_EQ(c.name, network.NetworkName);
        EXPECT_EQ(L"本社", network.Comment);
    }
}

// A network's address 0 is none: a new network shows it blank, and an address typed after a click in front of a
// shown 0 would have kept that 0 (127 becoming 120). Mask 0 is a mask, of prefix length 0, and shows as one.
TEST(NetworkEditDlg, AnAddressOfZeroShowsBlankAndTakesTheAddressTypedWhileMaskZeroShowsPrefixZero)
{
    CNetwork network;
    CNetworkEditDlg dialog(&network);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_NE(0, SendDlgItemMessageW(hwnd, IDC_NETWORK_ADDRESS, IPM_ISBLANK, 0, 0));
    DWORD mask = 1;
    EXPECT_EQ(4, SendDlgItemMessageW(hwnd, IDC_SUBNET_MASK, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&mask)));
    EXPECT_EQ(0u, mask);
    EXPECT_EQ(L"0", ItemText(hwnd, IDC_PREFIX_LENGTH));
    EXPECT_EQ(L"0.0.0.0/0", ItemText(hwnd, IDC_NETWORK_NAME));
    TypeIntoAddress(hwnd, IDC_NETWORK_ADDRESS, L"127.0.0.0");
    Clear(hwnd, IDC_PREFIX_LENGTH);
    TypeInto(hwnd, IDC_PREFIX_LENGTH, L"8");
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(0x7F000000u, network.NetworkAddress);
    EXPECT_EQ(0xFF000000u, network.SubnetMask);
    EXPECT_EQ(L"127.0.0.0/8", network.NetworkName);

    // The network 0.0.0.0/0 shows its address blank and keeps it, with its mask, when nothing is typed.
    CNetwork everything;
    GuidFromString(L"{6765C615-55F0-4111-B987-C36E2836E8F4}", &everything.NetworkId);
    everything.NetworkName = L"0.0.0.0/0";
    CNetworkEditDlg properties(&everything);
    ASSERT_TRUE(properties.Create());
    // An address of 0 is shown blank even on an existing record, and a blank address is read back
    // as 0 on OK.
    EXPECT_NE(0, SendDlgItemMessageW(properties.m_hWnd, IDC_NETWORK_ADDRESS, IPM_ISBLANK, 0, 0));
    EXPECT_EQ(L"0", ItemText(properties.m_hWnd, IDC_PREFIX_LENGTH));
    Click(properties.m_hWnd, IDOK);
    EXPECT_EQ(IDOK, properties.GetResult());
    EXPECT_EQ(0u, everything.NetworkAddress);
    EXPECT_EQ(0u, everything.SubnetMask);
    EXPECT_EQ(L"0.0.0.0/0", everything.NetworkName);
}

TEST(NetworkEditDlg, FieldChangesKeepThePrefixLengthAndTheNameCurrent)
{
    CNetwork network;
    GuidFromString(L"{6765C615-55F0-4111-B987-C36E2836E8F4}", &network.NetworkId);
    network.NetworkName = L"192.168.0.0/16";
    network.NetworkAddress = 0xC0A80000;
    network.SubnetMask = 0xFFFF0000;
    CNetworkEditDlg dialog(&network);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_EQ(L"ネットワークのプロパティ", Text(hwnd));
    EXPECT_EQ(L"16", ItemText(hwnd, IDC_PREFIX_LENGTH));
    EXPECT_EQ(L"192.168.0.0/16", ItemText(hwnd, IDC_NETWORK_NAME));
    EXPECT_NE(0, SendDlgItemMessageW(hwnd, IDC_NETWORK_ICON, STM_GETICON, 0, 0));

    TypeIpAddress(hwnd, IDC_SUBNET_MASK, 0xFFFFFF00);
    EXPECT_EQ(L"24", ItemText(hwnd, IDC_PREFIX_LENGTH));
    EXPECT_EQ(L"192.168.0.0/24", ItemText(hwnd, IDC_NETWORK_NAME));
    TypeIpAddress(hwnd, IDC_NETWORK_ADDRESS, 0xC0A80505);
    EXPECT_EQ(L"192.168.5.0/24", ItemText(hwnd, IDC_NETWORK_NAME));

    // An invalid mask empties the prefix length and leaves the name.
    TypeIpAddress(hwnd, IDC_SUBNET_MASK, 0xFF00FF00);
    EXPECT_EQ(L"", ItemText(hwnd, IDC_PREFIX_LENGTH));
    EXPECT_EQ(L"192.168.5.0/24", ItemText(hwnd, IDC_NETWORK_NAME));
    EXPECT_EQ(0xFF00FF00u, IpAddress(hwnd, IDC_SUBNET_MASK));

    // Cancel leaves the record as loaded, despite the edits.
    Click(hwnd, IDCANCEL);
    EXPECT_EQ(0xC0A80000u, network.NetworkAddress);
    EXPECT_EQ(0xFFFF0000u, network.SubnetMask);
    EXPECT_EQ(L"192.168.0.0/16", network.NetworkName);
}

TEST(NetworkEditDlg, ABadMaskIsRefusedWith14008AndTheRecordKept)
{
    MessageBoxRecorder boxes;
    CNetwork network;
    network.NetworkName = L"旧";
    CNetworkEditDlg dialog(&network);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    TypeIpAddress(hwnd, IDC_NETWORK_ADDRESS, 0xC0A8014D);
    TypeIpAddress(hwnd, IDC_SUBNET_MASK, 0xFF00FF00);
    Click(hwnd, IDOK);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"サブネットマスクが不正です。", boxes.boxes[0].text);
    ASSERT_NE(nullptr, dialog.m_hWnd);
    EXPECT_EQ(0u, network.NetworkAddress);
    EXPECT_EQ(L"旧", network.NetworkName);

    // The twin that must pass: the same input with a valid mask.
    TypeIpAddress(hwnd, IDC_SUBNET_MASK, 0xFFFF0000);
    Click(hwnd, IDOK);
    EXPECT_EQ(IDOK, dialog.GetResult());
    EXPECT_EQ(L"192.168.0.0/16", network.NetworkName);
}

TEST(NetworkEditDlg, APrefixLengthAbove32BecomesThirtyTwo)
{
    CNetwork network;
    CNetworkEditDlg dialog(&network);
    ASSERT_TRUE(dialog.Create());
    HWND hwnd = dialog.m_hWnd;
    Clear(hwnd, IDC_PREFIX_LENGTH);
    // A prefix above 32 is rewritten in its box as 32, and the mask follows it.
    TypeInto(hwnd, IDC_PREFIX_LENGTH, L"40");
    EXPECT_EQ(L"32", ItemText(hwnd, IDC_PREFIX_LENGTH));
    EXPECT_EQ(0xFFFFFFFFu, IpAddress(hwnd, IDC_SUBNET_MASK));

    Clear(hwnd, IDC_PREFIX_LENGTH);
    TypeInto(hwnd, IDC_PREFIX_LENGTH, L"20");
    // 20 leading ones give 0xFFFFF000.
    EXPECT_EQ(0xFFFFF000u, IpAddress(hwnd, IDC_SUBNET_MASK));
}

// A half-typed address or mask is never stored with zeros in its blank parts.
TEST(NetworkEditDlg, AHalfTypedAddressOrMaskIsRefusedAtItsControl)
{
    const std::wstring kIncompleteAddress = L"アドレスに空欄があります。4つの欄をすべて入力するか、すべて空欄にしてください。";
    const struct {
        const char* name;
        int control;
        std::vector<std::wstring> parts;
        bool refused;
    } cases[] = {
        {"address 192.168.", IDC_NETWORK_ADDRESS, {L"192", L"168", L"", L""}, true},
        {"mask 255.255.255.", IDC_SUBNET_MASK, {L"255", L"255", L"255", L""}, true},
        {"whole address", IDC_NETWORK_ADDRESS, {L"192", L"168", L"5", L"0"}, false},
        {"blank address", IDC_NETWORK_ADDRESS, {L"", L"", L"", L""}, false},
    };
    for (const auto& c : cases) {
        MessageBoxRecorder boxes;
        CNetwork network;
        // The starting values are non-zero, so a refused OK that wrote zeros would show.
        network.NetworkAddress = 0x0A000000;
        network.SubnetMask = 0xFF000000;
        network.NetworkName = L"10.0.0.0/8";
        const CNetwork before = network;
        CNetworkEditDlg dialog(&network);
        ASSERT_TRUE(dialog.Create());
        HWND hwnd = dialog.m_hWnd;
        TypeIpAddressParts(hwnd, c.control, c.parts);
        Click(hwnd, IDOK);
        // A refused case expects RefusalMismatch to report nothing for this control and message,
        // and expects the record kept. A full or all-blank address passes with no message box.
        if (c.refused) {
            EXPECT_EQ(L"", RefusalMismatch(boxes, hwnd, c.control, kIncompleteAddress)) << c.name;
            EXPECT_EQ(before.NetworkAddress, network.NetworkAddress) << c.name;
            EXPECT_EQ(before.SubnetMask, network.SubnetMask) << c.name;
            EXPECT_EQ(before.NetworkName, network.NetworkName) << c.name;
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << c.name;
            EXPECT_EQ(IDOK, dialog.GetResult()) << c.name;
        }
    }
}
