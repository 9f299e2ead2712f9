/*
 * Runs the GUI program's application object through start-up and shut-down. InitInstance goes in a
 * fixed order: common controls and OLE, OEM resources, clipboard formats, the single-instance
 * mutex, Winsock, settings, asset master data and plug-ins. It then creates the document, builds
 * the frame on that document, and places and shows the window. Winsock, settings and asset-data
 * failures show a numbered error box, and every failure returns FALSE. ExitInstance undoes this in
 * reverse, destroying the frame before the document, so that log lines are all handed over before
 * the unwritten ones are counted. The Run-key writer and the HTML Help commands sit beside these.
 */
#include "GavelinApp.h"

#include "AppRules.h"
#include "GavelinDoc.h"
#include "MainFrame.h"
#include "Migration.h"
#include "base/ProgramPaths.h"
#include "base/RegKeyEx.h"
#include "base/ResourceString.h"
#include "dialogs/ErrorMessageBox.h"
#include "engine/ActionLogWriterThread.h"
#include "res/Resource.h"
#include "ui/CommandTable.h"
#include "dialogs/AboutDlg.h"
#include "ui/OemResources.h"
#include "views/SplashWnd.h"
#include "views/TreeRules.h"
#include "xml/AssetMasterDBLoader.h"
#include "xml/DefaultData.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <winsock2.h>

#include <cstdlib>

namespace {

// HTML Help's one export and the two commands used (htmlhelp.h).
using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
constexpr UINT kHelpDisplayTopic = 0x0000;
constexpr UINT kHelpCloseAll = 0x0012;

std::wstring ProgramPath()
{
    std::wstring path;
    GetModulePath(nullptr, path);
    return path;
}

std::wstring ProgramFolder()
{
    std::wstring folder;
    GetModuleFolder(nullptr, folder);
    return folder;
}

}  // namespace

CGavelinApp* GetGavelinApp()
{
    // A null CGuiApp::Get() stays null through the cast.
    return static_cast<CGavelinApp*>(CGuiApp::Get());
}

CGavelinApp::CGavelinApp() = default;

CGavelinApp::~CGavelinApp()
{
    // The frame is built on *m_document, so it goes first.
    m_frame.reset();
    m_document.reset();
    if (OemResources.GetHandle()) {
        RemoveResourceModule(OemResources.GetHandle());
        SetOemResourceModule(nullptr);
    }
}

bool CGavelinApp::StartWinsock()
{
    WSADATA data = {};
    // A started library that did not agree to version 2.2 is cleaned up and counts as a failure.
    if (WSAStartup(MAKEWORD(2, 2), &data) == 0 && data.wVersion == MAKEWORD(2, 2)) return true;
    WSACleanup();
    return false;
}

void CGavelinApp::ActivatePreviousInstance()
{
    // Walks the top-level windows in z-order; the first one carrying the instance property is
    // taken as the running program's main window.
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (!GetPropW(window, kSingleInstanceName)) continue;
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        // The second call brings forward that window's last active popup, such as an open dialog,
        // when it has one.
        SetForegroundWindow(GetLastActivePopup(window));
        return;
    }
}

HRESULT CGavelinApp::LoadAssetMasterDB(LCID locale)
{
    const std::wstring path = ProgramFolder() + L"\\" + kAssetMasterDBFileName;
    HRESULT hr = ::LoadAssetMasterDB(path.c_str(), LANGIDFROMLCID(locale), AssetMaster);
    // Only S_FALSE triggers a retry with language 1041. A second S_FALSE is returned as is and
    // still stops start-up, since InitInstance accepts only S_OK.
    if (hr == S_FALSE) hr = ::LoadAssetMasterDB(path.c_str(), 1041, AssetMaster);
    return hr;
}

BOOL CGavelinApp::InitInstance(const std::wstring& commandLine)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);
    // Remembered so that ExitInstance calls OleUninitialize only after a successful OleInitialize.
    m_ole = SUCCEEDED(OleInitialize(nullptr));
    if (SUCCEEDED(OemResources.Load()) && OemResources.GetHandle()) {
        SetOemResourceModule(OemResources.GetHandle());
        AddResourceModule(OemResources.GetHandle());
    }
    srand(GetTickCount());
    // Registered before the first window, as the drop target and the frame expect them.
    FolderClipboardFormat();
    HostListClipboardFormat();

    // CreateMutexW also returns a handle when the mutex already exists, and signals this only
    // through GetLastError. That value must therefore be read right after the call, before any
    // other API call can change it.
    m_instanceMutex.Reset(CreateMutexW(nullptr, TRUE, kSingleInstanceName));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        ActivatePreviousInstance();
        return FALSE;
    }
    if (!StartWinsock()) {
        ShowErrorMessage(nullptr, 13027, 0);
        return FALSE;
    }
    m_winsock = true;

    if (HasOldSettings()) MigrateOldEdition(Settings, LoadDefaultData);

    HRESULT hr = Settings.LoadFromRegistry(kProductKey2015);
    // A missing key (ERROR_FILE_NOT_FOUND) is not an error: start-up continues with Settings as
    // they stand.
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
        ShowErrorMessage(nullptr, 13028, hr);
        return FALSE;
    }
    hr = LoadAssetMasterDB(GetUserDefaultLCID());
    if (hr != S_OK) {
        ShowErrorMessage(nullptr, 13039, hr);
        return FALSE;
    }
    // Below ordinary programs: at the end of a session the system asks this one last.
    SetProcessShutdownParameters(0x64, 0);
    Plugins.LoadAll();

    Autorun = HasAutorunSwitch(commandLine) ? TRUE : FALSE;
    // An autorun start shows no splash.
    CSplashWnd::s_showSplash = Autorun ? FALSE : TRUE;

    m_document = std::make_unique<CGavelinDoc>(Settings);
    // The store exists before the frame builds its tree from it.
    if (!m_document->OnNewDocument()) return FALSE;
    m_frame = std::make_unique<CMainFrame>(
        *m_document, CFrameServices{Settings, Plugins, AssetMaster, Autorun != FALSE, WriteAutorunEntry});
    if (!m_frame->LoadFrame()) return FALSE;
    m_mainWindow = m_frame->m_hWnd;

    if (Settings.SaveWindowPosition) {
        MoveWindow(m_mainWindow, Settings.WindowPosX, Settings.WindowPosY, static_cast<int>(Settings.WindowWidth),
                   static_cast<int>(Settings.WindowHeight), TRUE);
    } else {
        RECT window = {};
        GetWindowRect(m_mainWindow, &window);
        RECT work = {};
        // Centres the window in the work area: a work area 0 to 1920 wide and a window 800 wide
        // give a left edge of 560.
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const int width = window.right - window.left, height = window.bottom - window.top;
        SetWindowPos(m_mainWindow, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // An autorun start keeps the window hidden.
    ShowWindow(m_mainWindow, Autorun ? SW_HIDE : SW_SHOW);
    UpdateWindow(m_mainWindow);
    return TRUE;
}

int CGavelinApp::ExitInstance()
{
    // The help windows are closed while the frame still exists.
    CloseHelp();
    // Every run of the program has ended with its window: all its log lines are with the writer now.
    m_frame.reset();
    m_document.reset();
    m_mainWindow = nullptr;
    ReportUnwrittenLogLines();
    if (m_winsock) WSACleanup();
    m_winsock = false;
    if (m_ole) OleUninitialize();
    m_ole = false;
    return 0;
}

void CGavelinApp::ReportUnwrittenLogLines()
{
    // Blocks for at most kActionLogFinalWaitMs while the writer flushes what it still holds.
    const std::vector<ActionLogLoss> losses = CActionLogWriterThread::Instance().FinishLines(kActionLogFinalWaitMs);
    if (losses.empty()) return;
    UINT lines = 0;
    // Losses of 3 and 5 lines are reported as 8.
    for (const ActionLogLoss& loss : losses) lines += loss.Lines;
    // One box for all of them, with the first reason in its details.
    const std::wstring text = FormatNoticeText(LoadResourceString(IDS_ACTION_LOG_LINES_UNWRITTEN), lines);
    ShowErrorMessage(nullptr, IDS_ACTION_LOG_LINES_UNWRITTEN, losses.front().Reason, text);
}

const CCommandTableBase* CGavelinApp::GetCommandTable() const
{
    // A function-local static, built once on the first call and shared by every later call.
    static const CCommandTable<CGavelinApp> table = {
        {ID_APP_ABOUT, &CGavelinApp::OnAppAbout},
        {ID_HELP_CONTENTS, &CGavelinApp::OnHelpContents},
    };
    return &table;
}

void CGavelinApp::OnAppAbout(UINT)
{
    CAboutDlg dialog;
    dialog.DoModal();
}

void CGavelinApp::OnHelpContents(UINT)
{
    // The help file is the program's path with ".chm"; HTML Help is loaded only when asked for.
    wchar_t path[MAX_PATH] = {};
    // lstrcpynW cuts a longer path to MAX_PATH - 1 characters plus the terminator.
    lstrcpynW(path, ProgramPath().c_str(), MAX_PATH);
    // For example C:\G\Gavelin.exe becomes C:\G\Gavelin.chm.
    PathRenameExtensionW(path, L".chm");
    // Kept loaded from then on: the help window runs on its code.
    if (!m_helpLibrary && FAILED(m_helpLibrary.Load(L"hhctrl.ocx"))) return;
    HtmlHelpFunction htmlHelp = nullptr;
    if (SUCCEEDED(m_helpLibrary.GetProc(L"HtmlHelpW", &htmlHelp))) htmlHelp(nullptr, path, kHelpDisplayTopic, 0);
}

void CGavelinApp::CloseHelp()
{
    HtmlHelpFunction htmlHelp = nullptr;
    // Close-all is sent only when HtmlHelpW resolves; the module is freed either way.
    if (SUCCEEDED(m_helpLibrary.GetProc(L"HtmlHelpW", &htmlHelp))) htmlHelp(nullptr, nullptr, kHelpCloseAll, 0);
    m_helpLibrary.Reset();
}

BOOL WriteAutorunEntry(const CAppConfig& settings)
{
    CRegKeyEx key;
    // Create opens the key under HKEY_CURRENT_USER, making it if absent. Only its failure gives
    // FALSE; the results of the set and delete calls below are not looked at.
    if (key.Create(HKEY_CURRENT_USER, kRunKey, KEY_READ | KEY_WRITE) != ERROR_SUCCESS) return FALSE;
    if (WantsAutorunEntry(settings.LogonLinkedActionGroupPowerOn, settings.StayTasktray)) {
        const std::wstring value = AutorunCommand(ProgramPath());
        RegSetValueExW(key.Get(), kAutorunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key.Get(), kAutorunValueName);
    }
    return TRUE;
}
