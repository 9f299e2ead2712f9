#include "DataExpectations.h"

#include "base/AddressText.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

namespace {

std::wstring G(const GUID& id)
{
    return GuidToString(id);
}

void ExpectSameHost(const CHost& e, const CHost& a)
{
    SCOPED_TRACE(testing::Message() << "host " << G(e.HostId).c_str());
    EXPECT_EQ(G(e.HostId), G(a.HostId));
    EXPECT_EQ(e.HostName, a.HostName);
    EXPECT_EQ(e.DisplayName, a.DisplayName);
    EXPECT_EQ(e.Comment, a.Comment);
    EXPECT_EQ(G(e.FolderId), G(a.FolderId));
    EXPECT_EQ(e.GroupFlag, a.GroupFlag);
    EXPECT_EQ(e.IPAddress, a.IPAddress);
    EXPECT_EQ(e.BroadcastAddress, a.BroadcastAddress);
    EXPECT_EQ(e.SubnetMask, a.SubnetMask);
    EXPECT_EQ(FormatMacAddress(e.MACAddress), FormatMacAddress(a.MACAddress));
    EXPECT_EQ(G(e.ModuleId), G(a.ModuleId));
    EXPECT_EQ(e.ModuleOption, a.ModuleOption);
    EXPECT_EQ(G(e.VirtualMachineControllerId), G(a.VirtualMachineControllerId));
    EXPECT_EQ(e.VirtualMachineControllerOption, a.VirtualMachineControllerOption);
    EXPECT_EQ(e.PowerCheckMethod, a.PowerCheckMethod);
    EXPECT_EQ(e.PowerOnMethod, a.PowerOnMethod);
    EXPECT_EQ(e.PowerStatus, a.PowerStatus);
    EXPECT_EQ(e.DHCPClient, a.DHCPClient);
    EXPECT_EQ(e.SyncBroadcastAddress, a.SyncBroadcastAddress);
    EXPECT_EQ(e.UpdateAssetByModule, a.UpdateAssetByModule);
    EXPECT_EQ(G(e.AssetId), G(a.AssetId));
    EXPECT_EQ(G(e.RefedAssetId), G(a.RefedAssetId));
    ASSERT_EQ(e.ExternalProgramOrders.size(), a.ExternalProgramOrders.size());
    for (size_t i = 0; i < e.ExternalProgramOrders.size(); ++i) {
        const auto& eo = e.ExternalProgramOrders[i];
        const auto& ao = a.ExternalProgramOrders[i];
        EXPECT_EQ(G(eo.ExternalProgramOrderId), G(ao.ExternalProgramOrderId));
        EXPECT_EQ(G(eo.ExternalProgramId), G(ao.ExternalProgramId));
        EXPECT_EQ(eo.DisplayOrder, ao.DisplayOrder);
    }
}

} // namespace

GUID Id(const wchar_t* text)
{
    GUID id = GUID_NULL;
    EXPECT_EQ(GuidFromString(text, &id), S_OK) << text;
    return id;
}

void ExpectSameData(const CGavelinData& e, const CGavelinData& a)
{
    ASSERT_EQ(e.Hosts.size(), a.Hosts.size());
    for (size_t i = 0; i < e.Hosts.size(); ++i) ExpectSameHost(e.Hosts[i], a.Hosts[i]);

    ASSERT_EQ(e.Folders.size(), a.Folders.size());
    for (size_t i = 0; i < e.Folders.size(); ++i) {
        EXPECT_EQ(G(e.Folders[i].FolderId), G(a.Folders[i].FolderId));
        EXPECT_EQ(G(e.Folders[i].ParentFolderId), G(a.Folders[i].ParentFolderId));
        EXPECT_EQ(e.Folders[i].FolderName, a.Folders[i].FolderName);
        EXPECT_EQ(e.Folders[i].FolderAttribute, a.Folders[i].FolderAttribute);
    }

    ASSERT_EQ(e.Groups.size(), a.Groups.size());
    for (size_t i = 0; i < e.Groups.size(); ++i) {
        EXPECT_EQ(G(e.Groups[i].GroupId), G(a.Groups[i].GroupId));
        EXPECT_EQ(e.Groups[i].GroupName, a.Groups[i].GroupName);
        EXPECT_EQ(e.Groups[i].Comment, a.Groups[i].Comment);
        EXPECT_EQ(e.Groups[i].GroupFlag, a.Groups[i].GroupFlag);
    }

    ASSERT_EQ(e.Networks.size(), a.Networks.size());
    for (size_t i = 0; i < e.Networks.size(); ++i) {
        EXPECT_EQ(G(e.Networks[i].NetworkId), G(a.Networks[i].NetworkId));
        EXPECT_EQ(e.Networks[i].NetworkName, a.Networks[i].NetworkName);
        EXPECT_EQ(e.Networks[i].Comment, a.Networks[i].Comment);
        EXPECT_EQ(e.Networks[i].NetworkAddress, a.Networks[i].NetworkAddress);
        EXPECT_EQ(e.Networks[i].SubnetMask, a.Networks[i].SubnetMask);
    }

    ASSERT_EQ(e.ExternalPrograms.size(), a.ExternalPrograms.size());
    for (size_t i = 0; i < e.ExternalPrograms.size(); ++i) {
        EXPECT_EQ(G(e.ExternalPrograms[i].ExternalProgramId), G(a.ExternalPrograms[i].ExternalProgramId));
        EXPECT_EQ(e.ExternalPrograms[i].Title, a.ExternalPrograms[i].Title);
        EXPECT_EQ(e.ExternalPrograms[i].ProgramPath, a.ExternalPrograms[i].ProgramPath);
        EXPECT_EQ(e.ExternalPrograms[i].WorkingDirectory, a.ExternalPrograms[i].WorkingDirectory);
        EXPECT_EQ(e.ExternalPrograms[i].Description, a.ExternalPrograms[i].Description);
    }

    ASSERT_EQ(e.Assets.size(), a.Assets.size());
    for (size_t i = 0; i < e.Assets.size(); ++i) {
        EXPECT_EQ(G(e.Assets[i].AssetId), G(a.Assets[i].AssetId));
        EXPECT_EQ(e.Assets[i].Properties, a.Assets[i].Properties);
    }
}
