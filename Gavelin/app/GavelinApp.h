#pragma once
#include "ui/GuiApp.h"

#include "base/Module.h"
#include "base/ScopedHandle.h"
#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"
#include "plugin/GavelinOEMResourceManager.h"
#include "plugin/PluginManagerSet.h"

#include <memory>
#include <string>

class CGavelinDoc;
class CMainFrame;

// The user's Run value "Gavelin 2015": the program with "/autorun" while a start-up power-on group is configured or
// the program stays in the tray, none otherwise. FALSE when the Run key does not open.
BOOL WriteAutorunEntry(const CAppConfig& settings);

// The GUI program's one application object: the settings, the plug-ins, the OEM resources and the asset master data
// that every window reaches, the start-up sequence and the shut-down in reverse order.
class CGavelinApp : public CGuiApp {
public:
    CGavelinApp();
    ~CGavelinApp() override;

    // The start-up sequence; FALSE ends the program before its message loop.
    BOOL InitInstance(const std::wstring& commandLine);
    int ExitInstance();

    // Writes or deletes the Run value by the settings; FALSE when the Run key does not open.
    BOOL UpdateAutorunEntry() { return WriteAutorunEntry(Settings); }

    CPluginManagerSet Plugins;
    CAppConfig Settings;
    CGavelinOEMResourceManager OemResources;
    CAssetMasterDB AssetMaster;
    BOOL Autorun = FALSE;

    CGavelinDoc* GetDocument() const { return m_document.get(); }
    CMainFrame* GetMainFrame() const { return m_frame.get(); }

protected:
    // About and Help.
    const CCommandTableBase* GetCommandTable() const override;

private:
    void OnAppAbout(UINT);
    void OnHelpContents(UINT);
    // Closes the help windows and frees HTML Help.
    void CloseHelp();
    static void ActivatePreviousInstance();
    static bool StartWinsock();
    HRESULT LoadAssetMasterDB(LCID locale);
    // The end of the program: waits, within kActionLogFinalWaitMs, for the action log lines still in the log writer
    // (another process may hold the log mutex), then tells once, in the error box, how many never reached the log.
    static void ReportUnwrittenLogLines();

    ScopedHandle m_instanceMutex;  // open for the life of the process
    CModule m_helpLibrary;         // HTML Help, from the first help command on
    bool m_winsock = false;
    bool m_ole = false;
    std::unique_ptr<CGavelinDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
};

// The application object, null outside the GUI program. For WinMain: every window takes the application's services
// in its constructor.
CGavelinApp* GetGavelinApp();
