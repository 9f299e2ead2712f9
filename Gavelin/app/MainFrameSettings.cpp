// The main window's settings command: the settings sheet on a copy of the settings, which replaces them after OK.
#include "MainFrame.h"

#include "config/AppConfig.h"
#include "dialogs/ErrorMessageBox.h"
#include "dialogs/GavelinConfigSheet.h"
#include "dialogs/ShutdownTimerSettingDlg.h"
#include "GavelinDoc.h"
#include "plugin/PluginManagerSet.h"
#include "res/Resource.h"

void CMainFrame::OnSettings(UINT)
{
    std::wstring faceName;
    WORD pointSize = 0;
    GetDialogTemplateFont(IDD_CONFIG_GENERAL, faceName, pointSize);
    std::vector<CMagicPacketSender*> senders;
    m_services.Plugins.SenderManager.GetAll(senders);
    CGavelinConfigSheet sheet(faceName, pointSize, senders, m_doc.GetStore());
    sheet.Settings = Settings();
    if (sheet.DoModal() != IDOK) return;
    CAppConfig& settings = Settings();
    settings = sheet.Settings;
    // The new settings hold in memory whether or not they could be stored.
    const HRESULT hr = settings.SaveToRegistry();
    if (FAILED(hr)) {
        CErrorMessageBox box(IDS_SAVE_SETTINGS_FAILED, hr, m_hWnd);
        box.DoModal();
    }
    ApplySettings();
}

void CMainFrame::OnShutdownTimerSettings(UINT)
{
    if (m_timerDialog) return;
    m_timerDialog = std::make_unique<CShutdownTimerSettingDlg>(&m_shutdownTimer);
    m_timerDialog->DoModal();
    m_timerDialog.reset();
}
