#pragma once
// The real main window in the test's own thread, and the message pumping its tests need.
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"
#include "support/ScratchRegistry.h"
#include "testing/DialogDriver.h"
#include "views/SplashWnd.h"

#include <commctrl.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Dispatches every message waiting in this thread's queue; `seen` is shown each one after it was dispatched.
inline void PumpPending(const std::function<void(const MSG&)>& seen = {})
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (seen) seen(message);
    }
}

// Runs this thread's messages until `done` holds; false when it did not within the time-out.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000,
                      const std::function<void(const MSG&)>& seen = {})
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpPending(seen);
    }
    return true;
}

// The main window over the store a test prepared in its scratch registry, opened as the program opens it, with
// settings, plug-ins (none loaded) and asset master data of the test's own instead of an application. The splash
// stays off unless a test turns it on before Open.
struct TestFrame {
    ScratchRegistry registry;
    CAppConfig settings;
    CPluginManagerSet plugins;
    CAssetMasterDB assets;
    bool autorun = false;
    // What a test does to the frame between its construction and its window's creation.
    std::function<void(CMainFrame&)> beforeLoad;
    std::unique_ptr<CGavelinDoc> document;
    std::unique_ptr<CMainFrame> frame;

    TestFrame()
    {
        OleInitialize(nullptr);
        CSplashWnd::s_showSplash = FALSE;
    }
    ~TestFrame()
    {
        Close();
        CSplashWnd::s_showSplash = FALSE;
        OleUninitialize();
    }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    void Open()
    {
        document = std::make_unique<CGavelinDoc>(settings);
        document->OnNewDocument();
        frame = std::make_unique<CMainFrame>(*document,
                                             CFrameServices{settings, plugins, assets, autorun, WriteAutorunEntry});
        if (beforeLoad) beforeLoad(*frame);
        EXPECT_TRUE(frame->LoadFrame());
        ShowWindow(frame->m_hWnd, SW_SHOW);
    }
    void Close()
    {
        if (frame && frame->m_hWnd) frame->DestroyWindow();
        frame.reset();
        document.reset();
    }

    void Select(HTREEITEM node) { TreeView_SelectItem(frame->Tree().m_hWnd, node); }
    bool Enabled(UINT id) { return DialogDriver::IsCommandEnabled(*frame, id); }
};
