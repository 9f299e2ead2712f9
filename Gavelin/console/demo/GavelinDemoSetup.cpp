// GavelinDemoSetup.exe: prepares the user's settings and data store of a fresh prefix for the demonstration that
// tools/demo.sh runs (it is no part of the delivered system). Four hosts, each woken or powered off another way:
//
//   /本社/PC-直接      group A  Wake-on-LAN through the default (direct broadcast) sender
//   /支社/PC-中継      group A  Wake-on-LAN through the relay sender and the relay service
//   /データセンター/PC-HTTP  group A  Wake-on-LAN through the HTTP forwarder
//   /本社/サーバー1    group B  power operations through the agent power module and the agent service
//
// Usage: GavelinDemoSetup.exe <subnet prefix, e.g. 10.77.0> <relay address> <forwarder URL> <agent address> <key>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/AddressText.h"
#include "base/Guid.h"
#include "base/Text.h"
#include "config/AppConfig.h"
#include "store/GavelinRegistryDB.h"

namespace {

const wchar_t* const kDirectSenderId = L"{F42E9D52-2ABB-4940-9958-68B955423380}";
const wchar_t* const kRelaySenderId = L"{B96BC5E8-9252-4624-8E91-42CE34354FA7}";
const wchar_t* const kWebSenderId = L"{9E5F6271-3554-4CEC-8FFA-2BF9E20C4AA7}";
const wchar_t* const kAgentModuleId = L"{7D22660E-5E7D-4CDF-A42B-B4EE09BBD269}";

GUID Id(const wchar_t* text)
{
    GUID id = GUID_NULL;
    GuidFromString(text, &id);
    return id;
}

DWORD Address(const std::wstring& text)
{
    return ParseIPv4Address(text.c_str());
}

CMagicPacketSenderSetting Sender(const wchar_t* id, DWORD broadcast, const std::wstring& options, const wchar_t* name)
{
    CMagicPacketSenderSetting entry;
    entry.SenderId = Id(id);
    entry.BroadcastAddress = broadcast;
    entry.SetSenderOption(options.c_str());
    entry.SetDisplayName(name);
    return entry;
}

bool Check(HRESULT hr, const char* what)
{
    if (SUCCEEDED(hr)) return true;
    fprintf(stderr, "GavelinDemoSetup: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    return false;
}

GUID AddFolder(CGavelinRegistryDB& store, const wchar_t* name)
{
    CFolder folder;
    folder.FolderName = name;
    Check(store.AddFolder(folder), "AddFolder");
    return folder.FolderId;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: GavelinDemoSetup <subnet prefix> <relay address> <forwarder URL> <agent address> <key>\n");
        return 2;
    }
    const std::wstring subnet = argv[1];
    const std::wstring relay = argv[2];
    const std::wstring url = argv[3];
    const std::wstring agent = argv[4];
    const std::wstring key = argv[5];

    // The wake-up roads by broadcast address: the relay serves .2's subnet, the forwarder .3's, every other address
    // goes out directly.
    CAppConfig settings;
    settings.MagicPacketSenders.clear();
    settings.MagicPacketSenders.push_back(Sender(kDirectSenderId, 0, L"", L"直接ブロードキャスト"));
    settings.MagicPacketSenders.push_back(
        Sender(kRelaySenderId, Address(L"10.78.0.255"), L"HOSTNAME=" + relay, L"支社の中継サービス"));
    settings.MagicPacketSenders.push_back(Sender(kWebSenderId, Address(L"10.79.0.255"), L"URL=" + url, L"HTTP 転送"));
    if (!Check(settings.SaveToRegistry(), "SaveToRegistry")) return 1;

    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) {
        const wchar_t* names[] = {L"デモ: 電源オン", L"デモ: エージェント"};
        for (int i = 0; i < 26; ++i) {
            CGroup group;
            CreateGuid(group.GroupId);
            group.GroupName = i < 2 ? names[i] : Format(L"グループ%lc", static_cast<wchar_t>(L'A' + i));
            group.GroupFlag = 1u << i;
            data.Groups.push_back(group);
        }
        return S_OK;
    });
    if (!Check(store.Initialize(), "Initialize")) return 1;
    const GUID head = AddFolder(store, L"本社");
    const GUID branch = AddFolder(store, L"支社");
    const GUID center = AddFolder(store, L"データセンター");

    struct DemoHost {
        const wchar_t* name;
        const wchar_t* hostName;
        GUID folder;
        std::wstring ip;
        std::wstring broadcast;
        BYTE lastMacByte;
        DWORD groups;
        bool agent;
    } hosts[] = {
        {L"PC-直接", L"pc-direct", head, subnet + L".11", subnet + L".255", 0x01, 0x1, false},
        {L"PC-中継", L"pc-relay", branch, L"10.78.0.12", L"10.78.0.255", 0x02, 0x1, false},
        {L"PC-HTTP", L"pc-http", center, L"10.79.0.13", L"10.79.0.255", 0x03, 0x1, false},
        {L"サーバー1", L"server1", head, agent, subnet + L".255", 0x04, 0x2, true},
    };
    for (const DemoHost& demo : hosts) {
        CHost host;
        host.DisplayName = demo.name;
        host.HostName = demo.hostName;
        host.FolderId = demo.folder;
        host.IPAddress = Address(demo.ip);
        host.BroadcastAddress = Address(demo.broadcast);
        host.SubnetMask = 0xFFFFFF00;
        const BYTE mac[6] = {0x00, 0x1B, 0x21, 0xDE, 0x00, demo.lastMacByte};
        memcpy(host.MACAddress, mac, sizeof(mac));
        host.GroupFlag = demo.groups;
        host.PowerCheckMethod = PowerCheckNone;
        if (demo.agent) {
            host.ModuleId = Id(kAgentModuleId);
            host.ModuleOption = L"USEIPADDR=1&KEY=" + key;
        }
        if (!Check(store.AddHost(host), "AddHost")) return 1;
    }
    printf("demo store: 3 folders, 4 hosts, 3 sender entries\n");
    return 0;
}
