/*
 * Tests CActionExecuter, which turns an action item and its host into calls on the loaded test
 * plug-ins and writes the result, message and plug-in id back into the item. Each test builds
 * items with Item and runs them through Execute with the fixture's config, plug-in managers,
 * assets and cancel event. It then checks the item and the calls the plug-ins logged. Power-on
 * picks a sender entry by the host's broadcast address through FindMagicPacketSenderSetting; other
 * actions go to the host's power module or virtual-machine controller. The byte helpers build the
 * little-endian records the plug-ins are expected to receive.
 */
#include "EngineTestSupport.h"

#include "engine/ActionExecuter.h"

#include "model/ResultCodes.h"

#include "support/IcmpHere.h"

#include <cstring>

namespace {

class ActionExecuterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // CreateEventW can fail. Asserting here stops the test before any executer is built with a
        // null cancel handle.
        ASSERT_TRUE(m_cancel.IsValid());
    }

    // Builds a new executer for each call. State carries over between actions only through
    // m_config, the shared plug-in managers and m_assets.
    HRESULT Execute(CActionItem& item)
    {
        CActionExecuter executer(&m_config, &s_plugins->ModuleManager, &s_plugins->SenderManager,
                                 &s_plugins->ControllerManager, &m_assets, m_cancel.Get());
        return executer.Execute(item);
    }

    // Sets only the type, host and parameter. Everything the executer writes (result, message,
    // plug-in id, output) starts from CActionItem's defaults.
    static CActionItem Item(DWORD type, const CHost& host, const wchar_t* parameter = L"")
    {
        CActionItem item;
        item.Type = type;
        item.Host = host;
        item.Parameter = parameter;
        return item;
    }

    // The option string ENTRY=<name> lets a test read back from the plug-in log which entry was
    // chosen. The sender id is one of the test kit's plug-ins, resolved through EngineKitId.
    static CMagicPacketSenderSetting Entry(const wchar_t* senderId, DWORD broadcast, const wchar_t* name)
    {
        CMagicPacketSenderSetting entry;
        entry.SenderId = EngineKitId(senderId);
        entry.BroadcastAddress = broadcast;
        entry.SenderOption = std::wstring(L"ENTRY=") + name;
        entry.DisplayName = name;
        return entry;
    }

    ScopedHandle m_cancel{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Least significant byte first, matching how the records' DWORD fields lie in memory. For example,
// 0xC0A801FF gives FF 01 A8 C0.
std::vector<BYTE> LittleEndian(DWORD value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// Flattens the parts in order, so an expected record can be written field by field.
std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Bytes [offset, offset + 4) replaced by zeros: a pointer whose value the test cannot know.
std::vector<BYTE> MaskPointer(std::vector<BYTE> bytes, size_t offset)
{
    // A record shorter than offset + 4 is returned unchanged. It then still fails the comparison
    // instead of being written past its end.
    if (bytes.size() >= offset + 4) memset(bytes.data() + offset, 0, 4);
    return bytes;
}

TEST(FindMagicPacketSenderSetting, ChoosesTheEntryOfTheBroadcastAddress)
{
    CMagicPacketSenderSettingList list;
    // A new list starts with the default entry. Clearing it makes the indices below exact.
    list.clear();
    auto add = [&](DWORD broadcast) {
        CMagicPacketSenderSetting entry;
        entry.BroadcastAddress = broadcast;
        list.push_back(entry);
    };
    add(0);           // 0: A
    add(0);           // 1: B
    add(0xC0A801FF);  // 2: C, 192.168.1.255
    add(0xC0A801FF);  // 3: a second entry for the same address
    struct Case {
        DWORD broadcast;
        int expected;
    };
    const Case cases[] = {
        {0xC0A801FF, 2},  // the first entry of its own address
        {0x0A0000FF, 1},  // no entry of its own: the LAST 0.0.0.0 entry
        {0, 0},           // itself 0.0.0.0: the FIRST such entry
    };
    for (const Case& c : cases) EXPECT_EQ(FindMagicPacketSenderSetting(list, c.broadcast), c.expected) << c.broadcast;

    CMagicPacketSenderSettingList withoutDefault;
    withoutDefault.clear();
    withoutDefault.push_back(list[2]);
    EXPECT_EQ(FindMagicPacketSenderSetting(withoutDefault, 0x0A0000FF), -1);
    EXPECT_EQ(FindMagicPacketSenderSetting(withoutDefault, 0xC0A801FF), 0);
    CMagicPacketSenderSettingList empty;
    empty.clear();
    EXPECT_EQ(FindMagicPacketSenderSetting(empty, 0), -1);
}

TEST_F(ActionExecuterTest, PowerOnTakesTheSenderEntryOfTheHostsBroadcastAddress)
{
    m_config.MagicPacketSenders.clear();
    m_config.MagicPacketSenders.push_back(Entry(kEngineSenderAId, 0, L"A"));
    m_config.MagicPacketSenders.push_back(Entry(kEngineSenderAId, 0, L"B"));
    m_config.MagicPacketSenders.push_back(Entry(kEngineSenderBId, 0xC0A801FF, L"C"));
    struct Case {
        DWORD broadcast;
        const wchar_t* entry;
        const wchar_t* sender;
    };
    const Case cases[] = {
        {0xC0A801FF, L"C", kEngineSenderBId},
        {0x0A0000FF, L"B", kEngineSenderAId},
        {0, L"A", kEngineSenderAId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.entry));
        // Each case reads its own log file, where exactly one send is expected.
        CTestPluginLog log(m_scratch.Path(Format(L"entry-%ls.log", c.entry)));
        CHost host = ModuleHost(L"wol");
        host.BroadcastAddress = c.broadcast;
        CActionItem item = Item(ActionTypePowerOn, host);
        EXPECT_EQ(Execute(item), S_OK);
        // The item records which sender plug-in the executer used.
        EXPECT_TRUE(GuidEquals(item.PluginId, EngineKitId(c.sender)));
        const auto calls = log.Events(L"call", L"MPSSendPacketW");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Get(L"OPTIONS"), std::wstring(L"ENTRY=") + c.entry);
        EXPECT_EQ(calls[0].Get(L"ID"), c.sender);
    }
}

TEST_F(ActionExecuterTest, PowerOnWithoutAUsableSenderEntry)
{
    m_config.MagicPacketSenders.clear();
    m_config.MagicPacketSenders.push_back(Entry(kEngineSenderBId, 0xC0A801FF, L"C"));
    const GUID notLoaded = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    CMagicPacketSenderSetting orphan;
    orphan.SenderId = notLoaded;
    orphan.BroadcastAddress = 0x0A0001FF;
    m_config.MagicPacketSenders.push_back(orphan);

    CHost host = ModuleHost(L"wol");
    host.BroadcastAddress = 0x0A0000FF;
    CActionItem item = Item(ActionTypePowerOn, host);
    EXPECT_EQ(Execute(item), E_SENDER_NOT_ASSIGNED);
    EXPECT_EQ(item.Result, E_SENDER_NOT_ASSIGNED);
    EXPECT_TRUE(IsNullGuid(item.PluginId));
    EXPECT_EQ(item.Message, GetResultMessage(E_SENDER_NOT_ASSIGNED));
    EXPECT_FALSE(item.Message.empty()) << "GavelinResource.dll beside the test program";

    host.BroadcastAddress = 0x0A0001FF;
    item = Item(ActionTypePowerOn, host);
    EXPECT_EQ(Execute(item), E_SENDER_NOT_LOADED);
    // When the entry is found but its plug-in is missing, the item still names that plug-in's id.
    EXPECT_TRUE(GuidEquals(item.PluginId, notLoaded));
    EXPECT_EQ(item.Message, GetResultMessage(E_SENDER_NOT_LOADED));
    // Neither failure reaches any plug-in.
    EXPECT_TRUE(m_pluginLog.Events(L"call").empty());
}

// The records exactly as the plug-ins received them.
TEST_F(ActionExecuterTest, PluginsReceiveTheHostsRecords)
{
    m_config.MagicPacketSenders.clear();
    m_config.MagicPacketSenders.push_back(Entry(kEngineSenderAId, 0, L"A"));
    // A name with non-ASCII characters, a comma and quotes checks that the host name reaches the
    // plug-in unchanged.
    CHost host = ModuleHost(L"ホスト,\"1\"", L"RESULT=0");
    host.IPAddress = 0xC0A80105;         // 192.168.1.5
    host.BroadcastAddress = 0xC0A801FF;  // 192.168.1.255
    const BYTE mac[6] = {0x00, 0x1B, 0x21, 0xAB, 0xCD, 0xEF};
    memcpy(host.MACAddress, mac, 6);
    host.VirtualMachineControllerId = EngineKitId(kEngineControllerId);
    host.VirtualMachineControllerOption = L"VM=guest";
    const std::vector<BYTE> macBytes(mac, mac + 6);
    // The request records carry the cancel handle. The test compares its low four bytes.
    const auto cancel = LittleEndian(static_cast<DWORD>(reinterpret_cast<uintptr_t>(m_cancel.Get())));
    const auto zero = LittleEndian(0);

    CActionItem item = Item(ActionTypePowerOn, host);
    ASSERT_EQ(Execute(item), S_OK);
    // With the virtual-machine power-on method, the second power-on goes to the controller's
    // VMCStartupW instead of a sender.
    host.PowerOnMethod = PowerOnVirtualMachine;
    item = Item(ActionTypePowerOn, host);
    ASSERT_EQ(Execute(item), S_OK);
    item = Item(ActionTypeSendMessage, host, L"MESSAGE=%e3%81%82&CAPTION=x");
    ASSERT_EQ(Execute(item), S_OK);
    // With the virtual-machine check method, the status check calls VMCGetStateW.
    host.PowerCheckMethod = PowerCheckVirtualMachine;
    item = Item(ActionTypeStatusCheck, host);
    ASSERT_EQ(Execute(item), S_OK);

    const auto send = m_pluginLog.Events(L"call", L"MPSSendPacketW");
    ASSERT_EQ(send.size(), 1u);
    // Sender target record: six MAC bytes, two zero bytes, then the broadcast address and the IP
    // address, each as four little-endian bytes.
    EXPECT_EQ(send[0].Bytes(L"TARGET"), Concat({macBytes, {0, 0}, LittleEndian(0xC0A801FF), LittleEndian(0xC0A80105)}));
    // Request record: size 16, the cancel handle, then two zero DWORDs.
    EXPECT_EQ(send[0].Bytes(L"REQUEST"), Concat({LittleEndian(16), cancel, zero, zero}));

    // Module and controller target record: the IP address (4 bytes), MAC (6), two zero bytes, then
    // three DWORDs. The first of these DWORDs sits at offset 4 + 6 + 2 = 12 and is masked before
    // comparison.
    const auto moduleTarget = Concat({LittleEndian(0xC0A80105), macBytes, {0, 0}, zero, zero, zero});
    const auto startup = m_pluginLog.Events(L"call", L"VMCStartupW");
    ASSERT_EQ(startup.size(), 1u);
    EXPECT_EQ(MaskPointer(startup[0].Bytes(L"TARGET"), 12), moduleTarget);
    EXPECT_EQ(startup[0].Get(L"HOSTNAME"), host.HostName);
    EXPECT_EQ(startup[0].Get(L"OPTIONS"), L"VM=guest");
    EXPECT_EQ(startup[0].Bytes(L"REQUEST"), Concat({LittleEndian(16), cancel, zero, zero}));

    const auto message = m_pluginLog.Events(L"call", L"GVMSendMessageW");
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(MaskPointer(message[0].Bytes(L"TARGET"), 12), moduleTarget);
    EXPECT_EQ(message[0].Get(L"HOSTNAME"), host.HostName);
    EXPECT_EQ(message[0].Get(L"OPTIONS"), L"RESULT=0");
    EXPECT_EQ(message[0].Get(L"INPUT"), L"MESSAGE=%e3%81%82&CAPTION=x");
    // The message request is 28 bytes. Its field at offset 8, after the size and the cancel
    // handle, is masked the same way.
    EXPECT_EQ(MaskPointer(message[0].Bytes(L"REQUEST"), 8),
              Concat({LittleEndian(28), cancel, zero, zero, zero, zero, zero}));

    const auto state = m_pluginLog.Events(L"call", L"VMCGetStateW");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(MaskPointer(state[0].Bytes(L"TARGET"), 12), moduleTarget);
    // The state query passes no request record at all.
    EXPECT_FALSE(state[0].Has("REQUEST"));
}

// Every power-module action reaches its own export.
TEST_F(ActionExecuterTest, ModuleActionsReachTheirExports)
{
    // Each action type paired with the one export it must reach. One log file per type keeps each
    // single expected call apart.
    const std::pair<DWORD, const wchar_t*> cases[] = {
        {ActionTypeShutdown, L"GVMShutdownW"},   {ActionTypeReboot, L"GVMRebootW"},
        {ActionTypeLogoff, L"GVMLogoffW"},       {ActionTypeSuspend, L"GVMSuspendW"},
        {ActionTypeHibernate, L"GVMHibernateW"}, {ActionTypeNoop, L"GVMNoopW"},
        {ActionTypeCreateProcess, L"GVMCreateProcessW"}, {ActionTypeSendMessage, L"GVMSendMessageW"},
        {ActionTypeGetProperty, L"GVMGetPropertyW"},
    };
    for (const auto& c : cases) {
        CTestPluginLog log(m_scratch.Path(Format(L"export-%lu.log", c.first)));
        CActionItem item = Item(c.first, ModuleHost(L"m"));
        EXPECT_EQ(Execute(item), S_OK) << ToUtf8(c.second);
        const auto calls = log.Events(L"call");
        ASSERT_EQ(calls.size(), 1u) << ToUtf8(c.second);
        EXPECT_EQ(calls[0].Export(), c.second);
        EXPECT_TRUE(GuidEquals(item.PluginId, EngineKitId(kEngineModuleId)));
    }
}

// The system's own refusals and the plug-ins' failures, each with its text.
TEST_F(ActionExecuterTest, FailuresCarryTheirText)
{
    // An id that no plug-in uses, to reach the not-loaded branches.
    const GUID notLoaded = {0x87654321, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    CHost noModule = ModuleHost(L"none");
    noModule.ModuleId = GUID_NULL;
    CHost unloadedModule = ModuleHost(L"unloaded");
    unloadedModule.ModuleId = notLoaded;
    CHost requiredOnly = ModuleHost(L"required-only");
    requiredOnly.ModuleId = EngineKitId(kEngineModuleRequiredOnlyId);
    CHost failing = ModuleHost(L"failing", Format(L"RESULT=0x%08lX", kTestPluginStringMessage30));
    CHost noController = ModuleHost(L"vm");
    noController.PowerOnMethod = PowerOnVirtualMachine;
    CHost unloadedController = noController;
    unloadedController.VirtualMachineControllerId = notLoaded;
    CHost badMethod = ModuleHost(L"method");
    // 7 is not one of the power-on methods used in these tests. It must end in E_FAIL as "no
    // power-on method".
    badMethod.PowerOnMethod = 7;

    // Plug-in failures take their text from the plug-in itself through GetMessageText, while the
    // executer's own refusals use GetResultMessage. The expected messages are built both ways.
    const CGavelinModule* kitModule = s_plugins->ModuleManager.Lookup(EngineKitId(kEngineModuleId));
    const CGavelinModule* kitRequiredOnly = s_plugins->ModuleManager.Lookup(EngineKitId(kEngineModuleRequiredOnlyId));
    ASSERT_TRUE(kitModule && kitRequiredOnly);

    struct Case {
        const char* name;
        DWORD type;
        CHost host;
        HRESULT expected;
        std::wstring message;
    };
    // Each case checks that the returned HRESULT, item.Result and item.Message all agree. Action
    // type 12 stands for a type the executer does not handle.
    const Case cases[] = {
        {"module not assigned", ActionTypeShutdown, noModule, E_MODULE_NOT_ASSIGNED,
         GetResultMessage(E_MODULE_NOT_ASSIGNED)},
        {"module not loaded", ActionTypeReboot, unloadedModule, E_MODULE_NOT_LOADED,
         GetResultMessage(E_MODULE_NOT_LOADED)},
        {"module lacks the export", ActionTypeShutdown, requiredOnly, E_NOTIMPL,
         kitRequiredOnly->GetMessageText(E_NOTIMPL)},
        {"module fails", ActionTypeLogoff, failing, static_cast<HRESULT>(kTestPluginStringMessage30),
         kitModule->GetMessageText(static_cast<HRESULT>(kTestPluginStringMessage30))},
        {"controller not assigned", ActionTypePowerOn, noController, E_VM_CONTROLLER_NOT_ASSIGNED,
         GetResultMessage(E_VM_CONTROLLER_NOT_ASSIGNED)},
        {"controller not loaded", ActionTypePowerOn, unloadedController, E_VM_CONTROLLER_NOT_LOADED,
         GetResultMessage(E_VM_CONTROLLER_NOT_LOADED)},
        {"no power-on method", ActionTypePowerOn, badMethod, E_FAIL, GetResultMessage(E_FAIL)},
        {"no action type", 12, ModuleHost(L"t"), E_FAIL, GetResultMessage(E_FAIL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CActionItem item = Item(c.type, c.host);
        EXPECT_EQ(Execute(item), c.expected);
        EXPECT_EQ(item.Result, c.expected);
        EXPECT_EQ(item.Message, c.message);
    }
    // The plug-in's failure text is 30 characters and the two result texts are non-empty, so the
    // message comparisons above cannot pass by two empty strings matching.
    EXPECT_EQ(kitModule->GetMessageText(static_cast<HRESULT>(kTestPluginStringMessage30)).size(), 30u);
    EXPECT_FALSE(GetResultMessage(E_MODULE_NOT_LOADED).empty());
    EXPECT_FALSE(GetResultMessage(E_FAIL).empty());
}

// A magic packet for 00:00:00:00:00:00 wakes nothing: the item fails and no sender is called. Its twin with a real
// address is sent; a virtual machine is started whatever its MAC address.
TEST_F(ActionExecuterTest, PowerOnRefusesTheNullMacAddress)
{
    m_config.MagicPacketSenders.clear();
    m_config.MagicPacketSenders.push_back(Entry(kEngineSenderAId, 0, L"A"));
    CHost withMac = ModuleHost(L"with-mac");
    CHost nullMac = ModuleHost(L"null-mac");
    // Zeroing all six bytes gives the null MAC address. The vm copy keeps that null address to
    // show that the controller path does not check it.
    memset(nullMac.MACAddress, 0, sizeof(nullMac.MACAddress));
    CHost vm = nullMac;
    vm.PowerOnMethod = PowerOnVirtualMachine;
    vm.VirtualMachineControllerId = EngineKitId(kEngineControllerId);
    struct Case {
        const char* name;
        CHost host;
        HRESULT expected;
        const wchar_t* calledExport;  // null: no plug-in call at all
    };
    const Case cases[] = {
        {"a real MAC address is sent", withMac, S_OK, L"MPSSendPacketW"},
        {"the null MAC address is refused", nullMac, E_INVALIDARG, nullptr},
        {"a virtual machine is started", vm, S_OK, L"VMCStartupW"},
    };
    // Numbers the log files, one per case.
    int logNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestPluginLog log(m_scratch.Path(Format(L"mac-%d.log", ++logNumber)));
        CActionItem item = Item(ActionTypePowerOn, c.host);
        EXPECT_EQ(Execute(item), c.expected);
        EXPECT_EQ(item.Result, c.expected);
        const auto calls = log.Events(L"call");
        // A refused item names no plug-in and carries E_INVALIDARG's resource text.
        if (!c.calledExport) {
            EXPECT_TRUE(calls.empty());
            EXPECT_TRUE(IsNullGuid(item.PluginId));
            EXPECT_EQ(item.Message, GetResultMessage(E_INVALIDARG));
            EXPECT_FALSE(item.Message.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Export(), c.calledExport);
    }
}

TEST_F(ActionExecuterTest, SenderWithoutSendExportAnswersNotImplemented)
{
    m_config.MagicPacketSenders.clear();
    m_config.MagicPacketSenders.push_back(Entry(kEngineSenderNoSendId, 0, L"A"));
    // The entry's sender is loaded but lacks the send export. The item gets E_NOTIMPL with that
    // plug-in's own text for it, and it still names the plug-in.
    const CMagicPacketSender* sender = s_plugins->SenderManager.Lookup(EngineKitId(kEngineSenderNoSendId));
    ASSERT_NE(sender, nullptr);
    CActionItem item = Item(ActionTypePowerOn, ModuleHost(L"wol"));
    EXPECT_EQ(Execute(item), E_NOTIMPL);
    EXPECT_EQ(item.Message, sender->GetMessageText(E_NOTIMPL));
    EXPECT_TRUE(GuidEquals(item.PluginId, EngineKitId(kEngineSenderNoSendId)));
}

TEST_F(ActionExecuterTest, SkipPowerOffSkipsOnlyHostsKnownToBeOff)
{
    // Only a host known to be off is skipped: Execute returns S_ACTION_SKIPPED while item.Result
    // stays S_OK in every case.
    m_config.SkipPowerOff = 1;
    const std::pair<DWORD, HRESULT> cases[] = {
        {PowerStatusOff, S_ACTION_SKIPPED}, {PowerStatusOn, S_OK}, {PowerStatusUnknown, S_OK}};
    for (const auto& c : cases) {
        CHost host = ModuleHost(L"skip");
        host.PowerStatus = c.first;
        CActionItem item = Item(ActionTypeShutdown, host);
        EXPECT_EQ(Execute(item), c.second) << c.first;
        EXPECT_EQ(item.Result, S_OK);
    }
    // Two calls, from the on and unknown cases. The skipped host never reached the module.
    EXPECT_EQ(m_pluginLog.Events(L"call").size(), 2u);
}

TEST_F(ActionExecuterTest, GetPropertyMergesTheAssetInformation)
{
    struct Case {
        const char* name;
        std::wstring options;
        HRESULT expected;
        bool merged;
    };
    // OUTPUT is percent-encoded. Only a JSON object is merged into the asset information,
    // replacing CPU and adding RAM. An array, non-JSON text or a cancelled call leaves the
    // properties as they were.
    const Case cases[] = {
        {"object", L"OUTPUT=%7b%22CPU%22%3a%22x86%22%2c%22RAM%22%3a%224096%22%7d", S_OK, true},
        {"cancelled by the module", L"RESULT=1&OUTPUT=%7b%22CPU%22%3a%22x86%22%7d", S_FALSE, false},
        {"no object", L"OUTPUT=%5b1%2c2%5d", E_ASSET_INFO_INVALID, false},
        {"no JSON", L"OUTPUT=CPU", E_ASSET_INFO_INVALID, false},
        {"no output", L"", S_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index, a pointer difference into cases, names its log file.
        CTestPluginLog log(m_scratch.Path(Format(L"asset-%u.log", static_cast<unsigned>(&c - cases))));
        CHost host = ModuleHost(L"asset", c.options);
        host.AssetInfo.SetProperty(L"OS", L"kept");
        host.AssetInfo.SetProperty(L"CPU", L"old");
        CActionItem item = Item(ActionTypeGetProperty, host);
        EXPECT_EQ(Execute(item), c.expected);
        EXPECT_EQ(item.Result, c.expected);
        EXPECT_EQ(item.Host.AssetInfo.GetProperty(L"OS"), L"kept");
        // The merge touches only the keys the output names. OS is kept in every case, and CPU
        // changes only when the output is merged.
        EXPECT_EQ(item.Host.AssetInfo.GetProperty(L"CPU"), c.merged ? L"x86" : L"old");
        if (c.merged) { EXPECT_EQ(item.Host.AssetInfo.GetProperty(L"RAM"), L"4096"); }
        if (c.expected == E_ASSET_INFO_INVALID) {
            EXPECT_EQ(item.Message, GetResultMessage(E_ASSET_INFO_INVALID));
            EXPECT_FALSE(item.Message.empty());
        }
        // The output is kept whatever the result, and handed back to the module.
        const auto frees = log.Events(L"free");
        // A case without OUTPUT must leave the item's output empty and free nothing.
        if (c.options.find(L"OUTPUT") != std::wstring::npos) {
            EXPECT_FALSE(item.Output.empty());
            ASSERT_EQ(frees.size(), 1u);
            EXPECT_EQ(frees[0].Get(L"INPUT"), item.Output);
        } else {
            EXPECT_TRUE(item.Output.empty());
            EXPECT_TRUE(frees.empty());
        }
    }
}

TEST_F(ActionExecuterTest, StatusCheckByEachMethod)
{
    struct Case {
        const char* name;
        DWORD method;
        std::wstring moduleOptions;
        std::wstring controllerOptions;
        bool moduleLoaded;
        DWORD expectedStatus;
        HRESULT expectedResult;
    };
    // A status check returns S_OK from Execute itself; its outcome lands in item.Result and
    // item.Host.PowerStatus. A failing check marks the host off, while a success code such as
    // S_FALSE still means on. 0x800704C9 is HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED), the
    // expected result.
    const Case cases[] = {
        {"no method", PowerCheckNone, L"", L"", true, PowerStatusUnknown, S_OK},
        {"unknown method", 9, L"", L"", true, PowerStatusUnknown, S_OK},
        // Where this user may send no ICMP, nothing answers a ping.
        {"ping of loopback", PowerCheckPing, L"", L"", true, IcmpRefusedHere() ? PowerStatusOff : PowerStatusOn, S_OK},
        {"module answers", PowerCheckModule, L"RESULT=0", L"", true, PowerStatusOn, S_OK},
        {"module answers a success code", PowerCheckModule, L"RESULT=1", L"", true, PowerStatusOn, S_FALSE},
        {"module fails", PowerCheckModule, L"RESULT=0x800704C9", L"", true, PowerStatusOff,
         HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED)},
        {"module not loaded", PowerCheckModule, L"", L"", false, PowerStatusOff, E_MODULE_NOT_LOADED},
        {"virtual machine running", PowerCheckVirtualMachine, L"", L"STATE=5", true, PowerStatusOn, S_OK},
        {"virtual machine off", PowerCheckVirtualMachine, L"", L"STATE=11", true, PowerStatusOff, S_OK},
        {"controller fails", PowerCheckVirtualMachine, L"", L"RESULT=0x80004005", true, PowerStatusOff, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHost host = ModuleHost(L"127.0.0.1", c.moduleOptions);
        host.PowerCheckMethod = c.method;
        host.PowerStatus = PowerStatusUnknown;
        host.VirtualMachineControllerId = EngineKitId(kEngineControllerId);
        host.VirtualMachineControllerOption = c.controllerOptions;
        // An id no module uses makes the module check fail as not loaded, with that refusal's
        // resource text.
        if (!c.moduleLoaded) host.ModuleId = {0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}};
        CActionItem item = Item(ActionTypeStatusCheck, host);
        EXPECT_EQ(Execute(item), S_OK) << "a status check always succeeds";
        EXPECT_EQ(item.Host.PowerStatus, c.expectedStatus);
        EXPECT_EQ(item.Result, c.expectedResult);
        if (c.expectedResult == E_MODULE_NOT_LOADED) { EXPECT_EQ(item.Message, GetResultMessage(E_MODULE_NOT_LOADED)); }
    }
}

TEST_F(ActionExecuterTest, StatusCheckResolvesDhcpHostsByName)
{
    struct Case {
        const char* name;
        std::wstring hostName;
        DWORD dhcp;
        DWORD sync;
        DWORD expectedAddress;
        DWORD expectedBroadcast;
    };
    // A DHCP host's address is re-read from its name. Its broadcast address follows only with
    // SyncBroadcastAddress, and the test expects it to equal the resolved address 0x7F000005. A
    // fixed-address host keeps both stored values.
    const Case cases[] = {
        // An empty name would resolve to this workstation: the stored address must stay.
        {"DHCP with an empty name", L"", 1, 1, 0x0A000005, 0x0A000005},
        {"DHCP with a name", L"127.0.0.5", 1, 1, 0x7F000005, 0x7F000005},
        {"DHCP without broadcast sync", L"127.0.0.5", 1, 0, 0x7F000005, 0x0A0000FF},
        {"fixed address", L"127.0.0.5", 0, 0, 0x0A000005, 0x0A0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHost host = ModuleHost(L"dhcp");
        host.HostName = c.hostName;
        host.DHCPClient = c.dhcp;
        host.SyncBroadcastAddress = c.sync;
        host.IPAddress = 0x0A000005;
        host.BroadcastAddress = 0x0A0000FF;
        // No power check, so only name resolution can change the host.
        host.PowerCheckMethod = PowerCheckNone;
        CActionItem item = Item(ActionTypeStatusCheck, host);
        EXPECT_EQ(Execute(item), S_OK);
        EXPECT_EQ(item.Host.IPAddress, c.expectedAddress);
        EXPECT_EQ(item.Host.BroadcastAddress, c.expectedBroadcast);
    }
}

} // namespace
