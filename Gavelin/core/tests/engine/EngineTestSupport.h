#pragma once
// What the engine tests share: the kit plug-ins beside the test program, host records, a listener that keeps every
// event, and a run helper.

#include "EngineKitIds.h"
#include "support/TestPaths.h"
#include "kit/TestPluginLog.h"

#include "engine/ActionManager.h"

#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"

#include "base/CriticalSection.h"
#include "base/Guid.h"
#include "base/ScopedSocket.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline GUID EngineKitId(const wchar_t* text)
{
    GUID id = GUID_NULL;
    GuidFromString(text, &id);
    return id;
}

// A host served by the kit's power module with the given option string, with a MAC address of its own.
inline CHost ModuleHost(const std::wstring& name, const std::wstring& options = L"")
{
    CHost host;
    CreateGuid(host.HostId);
    host.DisplayName = name;
    host.HostName = name;
    host.IPAddress = 0x7F000001;
    const BYTE mac[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    std::copy(std::begin(mac), std::end(mac), host.MACAddress);
    host.ModuleId = EngineKitId(kEngineModuleId);
    host.ModuleOption = options;
    return host;
}

inline std::vector<CHost> ModuleHosts(size_t count, const std::wstring& options, const wchar_t* prefix = L"host")
{
    std::vector<CHost> hosts;
    for (size_t i = 0; i < count; ++i) {
        hosts.push_back(ModuleHost(Format(L"%ls%05u", prefix, static_cast<unsigned>(i)), options));
    }
    return hosts;
}

// Keeps every event with the state the queue held for its item at that moment (read inside the callback, as the
// console does).
class RecordingListener : public CActionListener {
public:
    struct Event {
        ActionEvent event;
        UINT index;
        DWORD state;
        DWORD thread;
    };

    explicit RecordingListener(CActionManager& manager) : m_manager(manager) {}

    void OnActionEvent(ActionEvent event, UINT itemIndex) override
    {
        DWORD state = 0;
        if (event != ActionEventRunStarted && event != ActionEventRunFinished) {
            CActionItem item;
            if (SUCCEEDED(m_manager.GetActionItem(itemIndex, item))) state = item.State;
        }
        ScopedLock lock(m_lock);
        m_events.push_back({event, itemIndex, state, GetCurrentThreadId()});
        if (m_onEvent) m_onEvent(event, itemIndex);
    }

    std::vector<Event> Events()
    {
        ScopedLock lock(m_lock);
        return m_events;
    }

    // The events of one item, in order.
    std::vector<ActionEvent> ItemEvents(UINT index)
    {
        std::vector<ActionEvent> events;
        for (const auto& e : Events()) {
            if (e.event != ActionEventRunStarted && e.event != ActionEventRunFinished && e.index == index) {
                events.push_back(e.event);
            }
        }
        return events;
    }

    // Called inside the callback, under the manager's item lock.
    std::function<void(ActionEvent, UINT)> m_onEvent;

private:
    CActionManager& m_manager;
    CriticalSection m_lock;
    std::vector<Event> m_events;
};

// The kit plug-ins beside the test program, loaded once for the whole program, with Winsock for the status checks.
class EngineTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_winsock = new WinsockInit();
        s_plugins = new CPluginManagerSet();
        s_plugins->LoadAll();
    }
    static void TearDownTestSuite()
    {
        delete s_plugins;
        s_plugins = nullptr;
        delete s_winsock;
        s_winsock = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_plugins->ModuleManager.Lookup(EngineKitId(kEngineModuleId)), nullptr) << "kit DLLs beside the test";
        m_config.EnableActionLog = 0;
        m_config.LogOutputFolder = m_scratch.Path(L"logs");
    }

    std::unique_ptr<CActionManager> NewManager()
    {
        return std::make_unique<CActionManager>(&m_config, &s_plugins->ModuleManager, &s_plugins->SenderManager,
                                                &s_plugins->ControllerManager, &m_assets);
    }

    // Runs the manager to its end; every item's copy afterwards.
    std::vector<CActionItem> Run(CActionManager& manager)
    {
        EXPECT_EQ(manager.Start(), S_OK);
        EXPECT_EQ(manager.Wait(), S_OK);
        std::vector<CActionItem> items(manager.GetItemCount());
        for (UINT i = 0; i < items.size(); ++i) EXPECT_EQ(manager.GetActionItem(i, items[i]), S_OK);
        return items;
    }

    static CPluginManagerSet* s_plugins;
    static WinsockInit* s_winsock;

    ScratchFolder m_scratch;
    CTestPluginLog m_pluginLog{m_scratch.Path(L"plugin-calls.log")};
    CAppConfig m_config;
    CAssetMasterDB m_assets;
};
