// Writes a picture of every window and dialog of the GUI so far into the folder given on the command line, for a
// person to look at (texts rendered, nothing empty). tools/screenshots.sh runs it and turns the pictures into PNGs.
#include "dialogs/AboutDlg.h"
#include "dialogs/CreateProcessDlg.h"
#include "dialogs/GavelinConfigSheet.h"
#include "dialogs/MagicPacketSenderDlg.h"
#include "dialogs/ShutdownTimerSettingDlg.h"
#include "power/ShutdownTimer.h"
#include "support/TestPaths.h"
#include "testing/DialogDriver.h"
#include "views/EmptyView.h"
#include "dialogs/ErrorMessageBox.h"
#include "dialogs/FolderEditDlg.h"
#include "ui/FrameWnd.h"
#include "ui/ReBar.h"
#include "ui/ScopedGdi.h"
#include "views/GavelinToolBar.h"
#include "dialogs/GroupEditDlg.h"
#include "dialogs/GavelinGroupSelectDlg.h"
#include "views/GavelinFolderSelectDlg.h"
#include "views/GavelinHostSelectDlg.h"
#include "dialogs/GroupingItemSelectDlg.h"
#include "dialogs/NetworkEditDlg.h"
#include "views/ProgressStatusBar.h"
#include "res/Resource.h"
#include "testing/ScreenCapture.h"
#include "views/ShellStyleSideToolBar.h"
#include "views/SplashWnd.h"
#include "views/StaticBar.h"
#include "base/CommandLine.h"
#include "base/ScopedHandle.h"
#include "base/Guid.h"
#include "base/Text.h"
#include "config/AppConfig.h"
#include "engine/ActionManager.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"
#include "views/ActionDlg.h"
#include "views/GavelinView.h"
#include "testing/StandInViewSite.h"
#include "app/GavelinApp.h"
#include "app/GavelinDoc.h"
#include "app/MainFrame.h"
#include "model/RecordFields.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "ui/DpiInfo.h"
#include "engine/ActionLogFileWriter.h"
#include "model/LogFolder.h"
#include "support/TestPaths.h"
#include "ui/ListViewText.h"
#include "views/HostListRules.h"
#include "dialogs/ExternalProgramDlg.h"
#include "dialogs/ExternalProgramListDlg.h"
#include "dialogs/ExternalProgramSelectDlg.h"
#include "dialogs/HostAssetPage.h"
#include "dialogs/HostExternalProgramPage.h"
#include "dialogs/HostPropertySheet.h"
#include "dialogs/SendMessageDlg.h"
#include "dialogs/HostSheetRules.h"
#include "testing/MacQueryStubs.h"
#include "dialogs/ImportHostsSheet.h"
#include "ui/PropertySheet.h"
#include "model/Folder.h"
#include "model/Group.h"
#include "dialogs/ModuleAboutDlg.h"
#include "dialogs/VirtualMachineControllerAboutDlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Folder given on the command line; every picture path is built on it, so it is set before any
// shot.
std::wstring g_folder;
// Counts each failed creation, capture or check; shooting goes on after a failure, and wmain
// returns 1 when this is not zero.
int g_failures = 0;

// Lets the windows paint: the display answers exposures asynchronously, so the queue is drained for a while.
void Pump()
{
    // Pumps for about 400 ms: MsgWaitForMultipleObjects sleeps until input arrives or the rest of
    // the time runs out, then each waiting message is dispatched.
    DWORD until = GetTickCount() + 400;
    for (DWORD now = GetTickCount(); now < until; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Called by EnumChildWindows for each descendant; it forces an erase and paint of the child, frame
// included, and TRUE keeps the enumeration going.
BOOL CALLBACK RedrawChild(HWND child, LPARAM)
{
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    return TRUE;
}

// Brings the window to the top at (16, 16) without resizing it, lets it paint, forces a full
// redraw of it and of each descendant, pumps again so the display answers, and writes
// folder\name.bmp. A failed capture prints the HRESULT and counts a failure.
void Shoot(HWND window, const wchar_t* name)
{
    SetWindowPos(window, HWND_TOP, 16, 16, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    Pump();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EnumChildWindows(window, RedrawChild, 0);
    Pump();
    std::wstring path = g_folder + L"\\" + name + L".bmp";
    HRESULT hr = CaptureWindowToBmp(window, path);
    if (FAILED(hr)) {
        fwprintf(stderr, L"%ls: 0x%08lX\n", name, static_cast<unsigned long>(hr));
        ++g_failures;
    }
}

// Creates the dialog modelessly, lets fill set its controls, shoots it and destroys it; when
// Create fails, fill is not called and nothing is shot.
template <typename Dialog, typename Fill>
void ShootDialog(Dialog& dialog, const wchar_t* name, Fill fill)
{
    if (!dialog.Create()) {
        fwprintf(stderr, L"%ls: not created\n", name);
        ++g_failures;
        return;
    }
    fill(dialog.m_hWnd);
    Shoot(dialog.m_hWnd, name);
    dialog.DestroyWindow();
}

// The external program dialogs, the message dialog and the host sheet's program and asset pages (with the arrow
// buttons at rest, hovered and pressed), on a store in a scratch registry key.
void ShootExternalPrograms(const wchar_t* suffix)
{
    // Lives for the whole function, so the store below works in its scratch key until the end.
    ScratchRegistry registry;
    // The second argument fills the store's first data; here it adds nothing and answers S_OK.
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData&) { return S_OK; });
    if (FAILED(store.Initialize())) ++g_failures;
    std::vector<CExternalProgram> programs(3);
    programs[0].Title = L"リモート デスクトップ";
    programs[0].ProgramPath = L"%WINDIR%\\system32\\mstsc.exe /v:<HOSTNAME>";
    programs[0].Description = L"画面を操作";
    programs[1].Title = L"Ping";
    programs[1].ProgramPath = L"cmd.exe /k ping -t <IPADDRESS>";
    programs[2].Title = L"仮想マシン接続";
    programs[2].ProgramPath = L"vmconnect.exe <VMC{Server}> \"<VMC{Name}>\"";
    programs[2].WorkingDirectory = L"%ProgramFiles%\\Hyper-V";
    // Stored so that the list dialog, which reads the store, shows all three.
    for (CExternalProgram& program : programs) store.AddExternalProgram(program);
    // Appends the DPI suffix, e.g. 210-ExternalProgramListDlg with -144dpi gives
    // 210-ExternalProgramListDlg-144dpi.
    auto name = [suffix](const wchar_t* base) { return std::wstring(base) + suffix; };
    {
        // The dialog gets a copy of the first program, not programs[0] itself.
        CExternalProgram program = programs[0];
        CExternalProgramDlg dialog(&program);
        ShootDialog(dialog, name(L"209-ExternalProgramDlg").c_str(), [](HWND) {});
    }
    {
        CExternalProgramListDlg dialog(&store);
        ShootDialog(dialog, name(L"210-ExternalProgramListDlg").c_str(), [](HWND hwnd) {
            LVITEMW state = {};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            // Row 1, the second program, selected and focused so the list's selected look is in
            // the picture.
            SendDlgItemMessageW(hwnd, IDC_EXTERNAL_PROGRAM_LIST, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
        });
    }
    {
        CExternalProgramSelectDlg dialog(programs);
        dialog.m_selectedIndex = 0;
        ShootDialog(dialog, name(L"211-ExternalProgramSelectDlg").c_str(), [](HWND) {});
    }
    {
        CSendMessageDlg dialog;
        ShootDialog(dialog, name(L"231-SendMessageDlg").c_str(), [](HWND hwnd) {
            DialogDriver::TypeInto(hwnd, IDC_MESSAGE_TEXT, L"17:00 からサーバーを再起動します。作業中のファイルを保存してください。");
        });
    }
    std::vector<CHost> hosts(1);
    hosts[0].DisplayName = hosts[0].HostName = L"pc-01";
    for (const CExternalProgram& program : programs) {
        CExternalProgramOrder order;
        // Assigns through the base-class reference, so only the program part of the order is
        // copied and its own fields stay as constructed.
        static_cast<CExternalProgram&>(order) = program;
        hosts[0].ExternalProgramOrders.push_back(order);
    }
    CPluginManagerSet noPlugins;
    HostSheetContext context;
    context.Store = &store;
    context.Plugins = &noPlugins;
    // The sheet on the page of that kind; null when it cannot be created.
    auto openSheet = [&](HostPage kind) {
        auto sheet = std::make_unique<CHostPropertySheet>(hosts, TRUE, IDS_HOST_PROPERTIES, nullptr, context);
        if (!sheet->Create()) {
            ++g_failures;
            return std::unique_ptr<CHostPropertySheet>();
        }
        const std::vector<HostPage>& kinds = sheet->GetPageKinds();
        for (size_t i = 0; i < kinds.size(); ++i) {
            // Switches to the page of the wanted kind; a kind missing from the list leaves the
            // sheet on the page Create showed.
            if (kinds[i] == kind) SendMessageW(sheet->m_hWnd, PSM_SETCURSEL, i, 0);
        }
        return sheet;
    };
    if (auto sheet = openSheet(HostPage::ExternalProgram)) {
        // The cast result is dereferenced unchecked, so GetPage must return this page class for
        // this kind.
        auto& page = *dynamic_cast<CHostExternalProgramPage*>(sheet->GetPage(HostPage::ExternalProgram));
        Shoot(sheet->m_hWnd, name(L"217-HostExternalProgramPage").c_str());
        HWND list = GetDlgItem(page.m_hWnd, IDC_HOST_PROGRAM_LIST);
        LVITEMW state = {};
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        // Row 1 selected and focused for the second shot of the page.
        SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
        Shoot(sheet->m_hWnd, name(L"217-HostExternalProgramPage-selected").c_str());
        // The up button hovered, then the down button pressed.
        SendMessageW(page.UpButton().m_hWnd, WM_MOUSEHOVER, 0, 0);
        Shoot(sheet->m_hWnd, name(L"217-HostExternalProgramPage-hover").c_str());
        // Hover is left before the other button is pressed, so the next shot shows one active
        // button.
        SendMessageW(page.UpButton().m_hWnd, WM_MOUSELEAVE, 0, 0);
        SendMessageW(page.DownButton().m_hWnd, BM_SETSTATE, TRUE, 0);
        Shoot(sheet->m_hWnd, name(L"217-HostExternalProgramPage-pressed").c_str());
        // Released again so the button is at rest when the sheet is destroyed at the end of the
        // block.
        SendMessageW(page.DownButton().m_hWnd, BM_SETSTATE, FALSE, 0);
    }
    {
        CAssetMasterDB master;
        // A small asset master: two groups, four keys with their types, and per group a display
        // order naming two keys by id at positions 0 and 1.
        master.Groups = {{1, L"システム"}, {2, L"ハードウェア"}};
        master.Keys[L"OSName"] = {L"OSName", L"オペレーティング システム", AssetKeyType::String, 0, 128};
        master.Keys[L"ComputerName"] = {L"ComputerName", L"コンピューター名", AssetKeyType::String, 0, 15};
        master.Keys[L"Memory"] = {L"Memory", L"メモリ (MB)", AssetKeyType::UInt32, 1, 10};
        master.Keys[L"CPU"] = {L"CPU", L"プロセッサ", AssetKeyType::String, 0, 128};
        master.DisplayOrders[1] = {{1, 0, L"ComputerName"}, {1, 1, L"OSName"}};
        master.DisplayOrders[2] = {{2, 0, L"CPU"}, {2, 1, L"Memory"}};
        hosts[0].AssetInfo.Properties = {{L"OSName", L"Microsoft Windows 11 Pro"}, {L"ComputerName", L"PC-01"},
                                         {L"Memory", L"16384"}, {L"CPU", L"Intel(R) Core(TM) i7"}};
        // The sheet opened next gets this master through context; master outlives the sheet, which
        // is destroyed inside the block.
        context.AssetMaster = &master;
        if (auto sheet = openSheet(HostPage::Asset)) {
            auto& page = *dynamic_cast<CHostAssetPage*>(sheet->GetPage(HostPage::Asset));
            Shoot(sheet->m_hWnd, name(L"235-HostAssetPage").c_str());
            // Opens the in-place editor on row 3, column 1 for the editing picture.
            page.List().EditSubItem(3, 1);
            Shoot(sheet->m_hWnd, name(L"235-HostAssetPage-editing").c_str());
        }
    }
}

// The error box, plain and with its details shown, and the folder, group, network, run and
// grouping-item dialogs, each with sample data; wmain calls it once, at 96 dpi.
void ShootDialogs()
{
    using namespace DialogDriver;
    {
        CErrorMessageBox box(13007, E_ACCESSDENIED, nullptr);
        ShootDialog(box, L"208-ErrorMessageBox", [](HWND) {});
    }
    {
        CErrorMessageBox box(13007, E_ACCESSDENIED, nullptr);
        // Clicking the details button before the shot gives the expanded box.
        ShootDialog(box, L"208-ErrorMessageBox-details", [](HWND hwnd) { Click(hwnd, IDC_ERROR_DETAILS_BUTTON); });
    }
    {
        CFolderEditDlg dialog(CFolderEditDlg::FolderProperties);
        dialog.m_folderName = L"東京本社";
        ShootDialog(dialog, L"212-FolderEditDlg", [](HWND) {});
    }
    {
        CGroup group;
        group.GroupName = L"Aグループ";
        group.Comment = L"営業部のパソコン";
        CGroupEditDlg dialog(&group);
        ShootDialog(dialog, L"234-GroupEditDlg", [](HWND) {});
    }
    {
        CNetwork network;
        network.NetworkName = L"192.168.1.0/24";
        network.NetworkAddress = 0xC0A80100;
        network.SubnetMask = 0xFFFFFF00;
        network.Comment = L"本社 LAN";
        CNetworkEditDlg dialog(&network);
        ShootDialog(dialog, L"227-NetworkEditDlg", [](HWND) {});
    }
    {
        CAppConfig settings;
        // Two earlier command lines for the dialog's history, with a new one typed into the box.
        settings.SetCreateProcessMRU({L"notepad.exe", L"cmd /c ipconfig"});
        CCreateProcessDlg dialog(settings);
        ShootDialog(dialog, L"207-CreateProcessDlg", [](HWND hwnd) { TypeInto(hwnd, IDC_COMMAND_LINE, L"shutdown /r"); });
    }
    {
        CAssetMasterDB master;
        master.Keys[L"OSName"] = {L"OSName", L"OS 名"};
        master.DisplayOrders[1].push_back({1, 0, L"OSName"});
        CGroupingItemSelectDlg dialog(master);
        // Preselects the only key the master holds.
        dialog.m_keyId = L"OSName";
        ShootDialog(dialog, L"237-GroupingItemSelectDlg", [](HWND) {});
    }
}

// The settings sheet's four pages, the sender entry dialog, the shutdown timer dialog (idle and running) and the
// About box, at the DPI set now; the senders are the delivered ones of the build.
void ShootSettingsDialogs(const std::wstring& suffix)
{
    using namespace DialogDriver;
    CPluginManagerSet plugins;
    // Loads the plug-ins from the program's folder, so the sender list holds the senders of the
    // build.
    plugins.LoadAll(BinPath());
    std::vector<CMagicPacketSender*> senders;
    plugins.SenderManager.GetAll(senders);
    const auto name = [&](const wchar_t* base) { return std::wstring(base) + suffix; };
    {
        std::wstring face;
        WORD size = 0;
        // The sheet is built with the font of the general page's template.
        GetDialogTemplateFont(IDD_CONFIG_GENERAL, face, size);
        CGavelinConfigSheet sheet(face, size, senders);
        // Settings set away from their defaults so the pages show filled-in values.
        sheet.Settings.AutoRefresh = 60000;
        sheet.Settings.LogoffLinkedActionGroupPowerOff = 0x5;
        sheet.Settings.LogonLinkedActionGroupPowerOn = 0x1;
        CMagicPacketSenderSetting forwarder;
        forwarder.SenderId = {0x9E5F6271, 0x3554, 0x4CEC, {0x8F, 0xFA, 0x2B, 0xF9, 0xE2, 0x0C, 0x4A, 0xA7}};
        forwarder.BroadcastAddress = 0xC0A84DFF;
        // One sender entry, so the list on the last page is not empty.
        sheet.Settings.MagicPacketSenders.push_back(forwarder);
        if (!sheet.Create()) {
            ++g_failures;
        } else {
            const wchar_t* pages[] = {L"204-ConfigGeneralPage", L"202-ConfigDetailPage", L"205-ConfigLinkedActionPage",
                                      L"206-ConfigWolPage"};
            // Index i of pages must name the sheet's page i, since PSM_SETCURSEL selects by
            // position.
            for (int i = 0; i < 4; ++i) {
                SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, i, 0);
                Shoot(sheet.m_hWnd, name(pages[i]).c_str());
            }
            // Cancel first so the sheet ends without applying anything, then the window is
            // destroyed.
            SendMessageW(sheet.m_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            sheet.DestroyWindow();
        }
    }
    {
        CMagicPacketSenderSetting entry;
        entry.BroadcastAddress = 0xC0A84DFF;
        entry.SenderId = {0x9E5F6271, 0x3554, 0x4CEC, {0x8F, 0xFA, 0x2B, 0xF9, 0xE2, 0x0C, 0x4A, 0xA7}};
        CMagicPacketSenderDlg dialog(&entry, senders);
        ShootDialog(dialog, name(L"225-MagicPacketSenderDlg").c_str(), [](HWND) {});
    }
    {
        CShutdownTimer timer;
        CShutdownTimerSettingDlg dialog(&timer);
        // The notice option clicked before the shot.
        ShootDialog(dialog, name(L"232-ShutdownTimerSettingDlg").c_str(), [](HWND hwnd) { Click(hwnd, IDC_TIMER_NOTICE); });
    }
    {
        CShutdownTimer timer;
        // A running timer due in 5400 seconds, 90 minutes from now.
        timer.Set(_time64(nullptr) + 5400, 1, 5);
        timer.Start();
        CShutdownTimerSettingDlg dialog(&timer);
        // Three pumps, about 1.2 seconds, give the dialog time to show the running timer before
        // the shot.
        ShootDialog(dialog, name(L"232-ShutdownTimerSettingDlg-running").c_str(), [](HWND) { Pump(); Pump(); Pump(); });
        // Stopped after the dialog is gone and before the timer leaves scope.
        timer.Stop();
    }
    {
        CAboutDlg dialog;
        ShootDialog(dialog, name(L"200-AboutDlg").c_str(), [](HWND) {});
    }
}

// A bare frame holding the bars and an empty view, so the bars can be shot without the program's
// main window.
struct Frame : CFrameWnd {
    CReBar rebar;
    CGavelinToolBar toolbar;
    CStaticBar caption;
    CProgressStatusBar status;
    CShellStyleSideToolBar folderBar;
    CEmptyView view;
};

void ShootFrame()
{
    Frame frame;
    if (!frame.CreateFrame(L"GavelinScreenshotFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr,
                           nullptr)) {
        ++g_failures;
        return;
    }
    // A fixed 720 by 480 size so the bars get the same layout each run.
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 720, 480, SWP_NOZORDER);
    frame.rebar.Create(frame.m_hWnd, WS_VISIBLE, IDW_REBAR);
    frame.toolbar.Create(frame.m_hWnd, WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NORESIZE,
                         IDW_TOOLBAR);
    // The toolbar's pictures as the frame will load them at 96 dpi.
    ScopedImageList images = LoadImageList(IDB_TOOLBAR_96, 48);
    // The image list stays owned by images until the function returns, after the shot.
    SendMessageW(frame.toolbar.m_hWnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.Get()));
    // Twelve entries matched by position: the second list gives the image index, in the list set
    // above, for each entry of the first.
    frame.toolbar.SetButtons({32772, 32776, 32946, 0, 32777, 32805, 32833, 32889, 0, 32774, 0, 32945},
                             {0, 1, 2, 0, 3, 4, 5, 8, 0, 6, 0, 7});
    frame.rebar.AddBar(frame.toolbar.m_hWnd, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    // The toolbar sits in a rebar band, and the rebar is the bar the frame lays out.
    frame.AddBar(&frame.rebar, IDW_TOOLBAR);
    frame.caption.Create(frame.m_hWnd, WS_VISIBLE | WS_CLIPSIBLINGS, IDW_CAPTION_BAR);
    frame.status.Create(frame.m_hWnd, WS_VISIBLE, IDW_STATUS_BAR);
    frame.status.SetPaneWidths({120, 120});
    frame.folderBar.Create(L"フォルダ", frame.m_hWnd, {200, 200}, false, IDW_FOLDER_BAR, WS_VISIBLE);
    frame.view.CreateView(frame.m_hWnd, IDW_PANE_FIRST, WS_BORDER, nullptr);
    frame.AddBar(&frame.caption, 0);
    frame.AddBar(&frame.status, 0);
    frame.AddBar(&frame.folderBar, 32771);
    // Status bar and active view are set once all bars exist.
    frame.SetStatusBar(&frame.status);
    frame.SetActiveView(&frame.view);
    frame.caption.SetText(L"グループ");
    frame.status.SetPaneText(0, L"準備完了");
    HWND progress = frame.status.GetProgressCtrl();
    // Position 40 in the progress control's range, shown so the status bar's progress part is in
    // the picture.
    SendMessageW(progress, PBM_SETPOS, 40, 0);
    ShowWindow(progress, SW_SHOW);
    ShowWindow(frame.m_hWnd, SW_SHOW);
    Shoot(frame.m_hWnd, L"MainFrame-bars");
}

// Six sample hosts for the list and the progress dialog, each with its own GUID, an address and a
// MAC that differ by host, and a module option that tells the power module how to answer.
std::vector<CHost> ScreenshotHosts()
{
    const wchar_t* names[] = {L"総務-PC01", L"総務-PC02", L"営業-PC01", L"営業-PC02", L"開発サーバー", L"会議室-PC"};
    const wchar_t* options[] = {L"", L"", L"RESULT=0x80070005", L"WAITCANCEL=1&DELAY=30000",
                                L"WAITCANCEL=1&DELAY=30000", L""};
    std::vector<CHost> hosts;
    for (int i = 0; i < 6; ++i) {
        CHost host;
        CreateGuid(host.HostId);
        host.DisplayName = names[i];
        host.HostName = Format(L"PC%02d", i + 1);
        host.IPAddress = 0xC0A80100 + 10 + i;
        host.BroadcastAddress = 0xC0A801FF;
        const BYTE mac[6] = {0x00, 0x15, 0x5D, 0x01, 0x02, static_cast<BYTE>(i)};
        memcpy(host.MACAddress, mac, 6);
        // i % 3 gives 0, 1, 2, 0, 1, 2, so each of the three status values appears twice.
        host.PowerStatus = static_cast<DWORD>(i % 3);
        // Flag 0x1 for the first two hosts, 0x2 for the other four.
        host.GroupFlag = i < 2 ? 0x1 : 0x2;
        host.Comment = i == 4 ? L"常時稼働" : L"";
        GuidFromString(L"{2B0D3F4E-6A71-4C0B-9E55-0D8A9C3B1F31}", &host.ModuleId);
        host.ModuleOption = options[i];
        hosts.push_back(host);
    }
    return hosts;
}

// A frame that shoots the popup menu opened on it once the menu waits for input, then closes it.
class MenuShotFrame : public CFrameWnd {
public:
    // Name of the picture of the next popup menu; set before the menu opens and cleared once it is
    // shot, so it still being set afterwards means the menu never waited for input.
    const wchar_t* menuShot = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_ENTERIDLE with MSGF_MENU comes from the menu's modal loop when it has no messages
        // left, so the menu is open and painted.
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU && menuShot) {
            // Shot where the menu stands: moving it or pumping messages here would steal the menu loop's own.
            HWND menu = FindWindowW(L"#32768", nullptr);
            if (!menu || FAILED(CaptureWindowToBmp(menu, g_folder + L"\\" + menuShot + L".bmp"))) ++g_failures;
            menuShot = nullptr;
            // Closing the menu ends its loop, so the WM_CONTEXTMENU call in ShootHostList returns.
            EndMenu();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// Shoots the host list in report view sorted by IP address, its row menu over two selected rows,
// and the list in large icons.
void ShootHostList(CStandInViewSite& site)
{
    MenuShotFrame frame;
    if (!frame.CreateFrame(L"GavelinScreenshotListFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr,
                           nullptr)) {
        ++g_failures;
        return;
    }
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 820, 360, SWP_NOZORDER);
    {
        // The view lives in this block so that it is detached and destroyed before the frame.
        CGavelinView view(site);
        view.CreateListView(frame.m_hWnd, IDW_PANE_FIRST, nullptr);
        frame.SetActiveView(&view);
        view.OnInitialUpdate();
        view.SetItems(ScreenshotHosts());
        ShowWindow(frame.m_hWnd, SW_SHOW);
        // Report view, sorted ascending by IP address, puts the six rows in a fixed order.
        view.OnCommand(ID_VIEW_DETAILS);
        view.OnCommand(ID_SORT_BY_IP_ADDRESS);
        view.OnCommand(ID_SORT_ASCENDING);
        Shoot(frame.m_hWnd, L"HostList-report");
        // The row menu on two selected rows: the power commands open, the single-host commands grey.
        LVITEMW selected = {};
        selected.stateMask = selected.state = LVIS_SELECTED;
        SendMessageW(view.m_hWnd, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
        SendMessageW(view.m_hWnd, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&selected));
        frame.menuShot = L"129-HostContextMenu";
        POINT point = {120, 60};
        ClientToScreen(view.m_hWnd, &point);
        // WM_CONTEXTMENU takes screen coordinates; the menu runs modally, and this call returns
        // only after MenuShotFrame has shot and ended it.
        SendMessageW(view.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view.m_hWnd), MAKELPARAM(point.x, point.y));
        // menuShot still set means WM_ENTERIDLE never came, so no menu picture was written.
        if (frame.menuShot) {
            fwprintf(stderr, L"129-HostContextMenu: the menu did not open\n");
            ++g_failures;
            frame.menuShot = nullptr;
        }
        view.OnCommand(ID_VIEW_LARGEICON);
        Shoot(frame.m_hWnd, L"HostList-icons");
        // Cleared before the view is destroyed so the frame keeps no pointer to it.
        frame.SetActiveView(nullptr);
    }
    frame.DestroyWindow();
}

// Runs a shutdown of the six sample hosts on two workers with the action log off, shoots the
// progress dialog collapsed and expanded during the run, cancels, and shoots it once finished.
void ShootActionDialog(CStandInViewSite& site)
{
    site.config.EnableActionLog = 0;
    site.config.ActionThreads = 2;
    auto manager = site.CreateActionManager();
    CActionDlg dialog(manager.get());
    manager->AddAction(ActionTypeShutdown, ScreenshotHosts(), nullptr);
    if (!dialog.Create()) {
        ++g_failures;
        return;
    }
    // During the run: the two waiting hosts hold both workers.
    DWORD until = GetTickCount() + 10000;
    while (manager->GetStartedItemCount() < 5 && GetTickCount() < until) Pump();
    Shoot(dialog.m_hWnd, L"201-ActionDlg-running-collapsed");
    DialogDriver::Click(dialog.m_hWnd, IDC_ACTION_DETAILS);
    Shoot(dialog.m_hWnd, L"201-ActionDlg-running");
    // Cancel, then up to 10 seconds for the dialog to report the run finished.
    DialogDriver::Click(dialog.m_hWnd, IDC_ACTION_CANCEL);
    until = GetTickCount() + 10000;
    while (!dialog.IsFinished() && GetTickCount() < until) Pump();
    Shoot(dialog.m_hWnd, L"201-ActionDlg-finished");
    dialog.DestroyWindow();
}

// Hosts of the main window's store in the given folders. Their states come from the kit power module beside the
// program (on, or off when its no-op fails) or stay unknown (no check), so that the start's status run stays on
// this machine.
std::vector<CHost> MainFrameHosts(const std::vector<GUID>& folders)
{
    const wchar_t* names[] = {L"総務-PC01", L"総務-PC02", L"営業-PC01", L"営業-PC02", L"開発サーバー", L"会議室-PC"};
    std::vector<CHost> hosts;
    for (int i = 0; i < 6; ++i) {
        CHost host;
        host.DisplayName = names[i];
        host.HostName = Format(L"PC%02d", i + 1);
        // Round-robin over the folders: with three folders host i goes to folder i % 3. folders
        // must not be empty, since the modulo divides by its size.
        host.FolderId = folders[i % folders.size()];
        host.IPAddress = 0xC0A80100 + 10 + i;
        host.BroadcastAddress = 0xC0A801FF;
        const BYTE mac[6] = {0x00, 0x15, 0x5D, 0x01, 0x02, static_cast<BYTE>(i)};
        memcpy(host.MACAddress, mac, 6);
        host.GroupFlag = i < 2 ? 0x1 : 0x2;
        host.Comment = i == 4 ? L"常時稼働" : L"";
        GuidFromString(L"{2B0D3F4E-6A71-4C0B-9E55-0D8A9C3B1F31}", &host.ModuleId);
        // Hosts 2 and 5 get no check and stay unknown; the other four are checked by the module.
        host.PowerCheckMethod = i % 3 == 2 ? PowerCheckNone : PowerCheckModule;
        // Hosts 1 and 4 get the failing no-op and show off, hosts 0 and 3 show on: the two on, two
        // off and two unknown that ShowsCheckedStates waits for.
        host.ModuleOption = i % 3 == 1 ? L"GVMNoopW.RESULT=0x80070005" : L"";
        hosts.push_back(host);
    }
    return hosts;
}

// The list shows the six hosts with the states their checks give: two on, two off, two unknown.
bool ShowsCheckedStates(HWND list)
{
    // No list, or a row count other than six, is not the awaited state yet.
    if (!list || SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 6) return false;
    int on = 0, off = 0;
    for (int row = 0; row < 6; ++row) {
        std::wstring state = GetListViewItemText(list, row, HostColumnPowerStatus);
        on += state == L"オン";
        off += state == L"オフ";
    }
    // Only on and off are counted; the other two rows may show anything else.
    return on == 2 && off == 2;
}

// The program's real main window over a small store, as Gavelin.exe shows it, at the DPI set now.
// The 26 groups, A and C with comments.
HRESULT ScreenshotGroups(CGavelinData& data)
{
    // 26 groups A to Z, group i with GroupFlag 1 << i, so a mask of 0x5 means A and C, the two
    // with comments.
    for (int i = 0; i < 26; ++i) {
        CGroup group;
        // GUIDs that differ only in their first field, so each run gives the groups the same ids.
        group.GroupId = GUID{0x6A0C0000u + static_cast<unsigned long>(i), 1, 2, {3}};
        group.GroupName = std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L"グループ";
        group.Comment = i == 0 ? L"営業部" : i == 2 ? L"開発部" : L"";
        group.GroupFlag = 1u << i;
        data.Groups.push_back(group);
    }
    return S_OK;
}

// Three folders, a network and the main window's hosts in the folders.
void FillScreenshotStore(CGavelinRegistryDB& store)
{
    store.Initialize();
    CFolder tokyo, floor, osaka;
    tokyo.FolderName = L"東京本社";
    store.AddFolder(tokyo);
    floor.FolderName = L"3F 営業部";
    // The floor is added under Tokyo with the id tokyo holds after its AddFolder, so Tokyo must be
    // added first.
    floor.ParentFolderId = tokyo.FolderId;
    store.AddFolder(floor);
    osaka.FolderName = L"大阪支社";
    store.AddFolder(osaka);
    CNetwork network;
    network.NetworkName = L"192.168.1.0/24";
    network.Comment = L"本社 LAN";
    store.AddNetwork(network);
    // Six hosts spread round-robin over the three folders.
    for (CHost& host : MainFrameHosts({tokyo.FolderId, floor.FolderId, osaka.FolderId})) store.AddHost(host);
}

// The folder, host and group choices on a store of their own, the trees opened down to a chosen node.
void ShootSelectionDialogs(const wchar_t* dpi)
{
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, ScreenshotGroups);
    FillScreenshotStore(store);
    CStandInViewSite site;
    site.store = &store;
    // Every node shown, the one with that caption selected (OK then enabled).
    auto openTo = [](CTreeSelectDlg& dialog, const std::wstring& caption) {
        CGavelinTreeCtrl& tree = dialog.Tree();
        // Visits the visible nodes; expanding each node before moving on makes its children
        // visible, so the walk reaches every level.
        for (HTREEITEM node = TreeView_GetRoot(tree.m_hWnd); node; node = TreeView_GetNextVisible(tree.m_hWnd, node)) {
            TreeView_Expand(tree.m_hWnd, node, TVE_EXPAND);
            // Each node with the caption is selected in turn, so the last one found stays
            // selected.
            if (tree.GetNodeText(node) == caption) TreeView_SelectItem(tree.m_hWnd, node);
        }
    };
    {
        CGavelinFolderSelectDlg dialog(&site);
        ShootDialog(dialog, (std::wstring(L"228-GavelinFolderSelectDlg-") + dpi).c_str(),
                    [&](HWND) { openTo(dialog, L"3F 営業部"); });
    }
    {
        CGavelinHostSelectDlg dialog(&site);
        ShootDialog(dialog, (std::wstring(L"236-GavelinHostSelectDlg-") + dpi).c_str(), [&](HWND hwnd) {
            // Enlarged so the opened host tree fits; the scaling keeps the size in proportion at
            // 144 dpi.
            SetWindowPos(hwnd, nullptr, 0, 0, ScaleByDpi(360), ScaleByDpiY(460), SWP_NOMOVE | SWP_NOZORDER);
            openTo(dialog, L"総務-PC01");
        });
    }
    {
        CGavelinGroupSelectDlg dialog(&store);
        // Groups A and C ticked (bits 0 and 2).
        dialog.m_groupMask = 0x5;
        ShootDialog(dialog, (std::wstring(L"229-GavelinGroupSelectDlg-") + dpi).c_str(), [](HWND) {});
    }
}

// The import wizard's network: two workgroups, whose computers are handed out only once the shot of the progress
// page is taken (the import gate); the workgroups only once the search's placeholder is shot (the domain gate).
HANDLE g_importGate = nullptr;
HANDLE g_domainGate = nullptr;

// Network enumeration for the wizard. Called without a container and without a context of its own,
// it lists three workgroups once the domain gate opens; any other call lists two computers once
// the import gate opens. Each wait gives up after 10 seconds.
HRESULT ScreenshotNetwork(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext)
{
    computers.clear();
    if (!ownContext && !container) {
        WaitForSingleObject(g_domainGate, 10000);
        computers = {{L"WORKGROUP", L""}, {L"SALES", L""}, {L"DEVELOPMENT", L""}};
        return S_OK;
    }
    WaitForSingleObject(g_importGate, 10000);
    computers = {{L"\\\\SALES-PC01", L"営業 1"}, {L"\\\\SALES-PC02", L"営業 2"}};
    return S_OK;
}
// Every name resolves to the same fixed address.
BOOL ScreenshotResolve(const wchar_t*, DWORD* address)
{
    *address = 0xC0A80164;
    return TRUE;
}
// Every node-status query answers the same MAC, so the import finds a MAC without a network.
HRESULT ScreenshotNodeStatus(DWORD, BYTE mac[6])
{
    const BYTE known[6] = {0x00, 0x15, 0x5D, 0x01, 0x02, 0x03};
    std::memcpy(mac, known, 6);
    return S_OK;
}

// Pumps until done() holds, for at most ten seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    // The unsigned subtraction keeps the elapsed time right when the tick count wraps.
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < 10000) Pump();
    // done() is asked once more, so the answer is the state after the last pump.
    return done();
}

// Every page of the import wizard on its way through an import of the chosen workgroup into a folder, with group B.
// The system's 144 dpi draws the template's font half as large again: the sheet's font is scaled the same way here,
// which sizes the pages as the system would.
void ShootImportWizard(const std::wstring& suffix)
{
    using namespace DialogDriver;
    // Static, since the test hooks keep pointers to these tables for as long as the wizard runs.
    static const ImportNetworkTable network = {ScreenshotNetwork, ScreenshotResolve};
    static const MacQueryTable macQueries = {MacQueryStubs::NoArp, ScreenshotNodeStatus, MacQueryStubs::NoAdapter,
                                             MacQueryStubs::OnWindows6};
    ScratchRegistry registry;
    CGavelinRegistryDB store(kStoreVersion2015, ScreenshotGroups);
    FillScreenshotStore(store);
    GUID floorId = GUID_NULL;
    std::vector<CFolder> tops, floors;
    // Root folders first, then each one's children are searched for the floor folder.
    store.GetFolders(GUID_NULL, tops);
    for (const CFolder& top : tops) {
        store.GetFolders(top.FolderId, floors);
        for (const CFolder& folder : floors) {
            if (folder.FolderName == L"3F 営業部") floorId = folder.FolderId;
        }
    }
    // Manual-reset events that start unset, so the network calls block until the shots before them
    // are taken.
    ScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ScopedHandle domainGate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_importGate = gate.Get();
    g_domainGate = domainGate.Get();
    SetImportNetworkForTest(&network);
    SetMacQueriesForTest(&macQueries);
    // Runs when any dialog starts; for the group choice it clicks near the right end of row 1,
    // then OK, so group B is chosen without a person.
    CDialog::SetInitHook([](CDialog& dialog) {
        if (dialog.m_templateId != IDD_GROUP_SELECT) return;
        RECT rect = {};
        HWND list = GetDlgItem(dialog.m_hWnd, IDC_GROUP_LIST);
        SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
        const LPARAM point = MAKELPARAM(rect.right - 4, (rect.top + rect.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(list, WM_LBUTTONUP, 0, point);
        Click(dialog.m_hWnd, IDOK);
    });
    const auto name = [&](const wchar_t* base) { return std::wstring(base) + suffix; };
    {
        ImportWizardContext context;
        context.Store = &store;
        context.ChooseFolder = [floorId](HWND, GUID& folderId) {
            folderId = floorId;
            return true;
        };
        std::wstring face;
        WORD size = 0;
        GetDialogTemplateFont(IDD_IMPORT_WIZARD_START, face, size);
        CImportHostsSheet sheet(IDS_IMPORT_WIZARD_CAPTION, nullptr, face,
                                static_cast<WORD>(MulDiv(size, ScaleByDpiY(96), 96)), context);
        if (!sheet.Create()) {
            ++g_failures;
        } else {
            HWND hwnd = sheet.m_hWnd;
            const auto press = [hwnd](int button) { SendMessageW(hwnd, PSM_PRESSBUTTON, button, 0); };
            Shoot(hwnd, name(L"223-ImportWizardStartPage").c_str());
            press(PSBTN_NEXT);
            // Shot while ScreenshotNetwork still waits at the domain gate, so the search
            // placeholder shows.
            Shoot(hwnd, name(L"222-ImportWizardSelectPage-searching").c_str());
            SetEvent(domainGate.Get());
            if (!PumpUntil([&] { return sheet.SelectPage.IsSearchAnswered(); })) ++g_failures;
            HWND select = sheet.SelectPage.m_hWnd;
            Click(select, IDC_IMPORT_CHOOSE_CONTAINERS);
            // Sorted, the workgroups are DEVELOPMENT, SALES and WORKGROUP, so row 1 is SALES.
            SendDlgItemMessageW(select, IDC_IMPORT_CONTAINERS, LB_SETSEL, TRUE, 1);  // SALES, sorted
            Shoot(hwnd, name(L"222-ImportWizardSelectPage").c_str());
            press(PSBTN_NEXT);
            // The group button opens the group choice that the init hook answers; the folder
            // button calls ChooseFolder, which gives the floor folder.
            Click(sheet.OptionPage.m_hWnd, IDC_IMPORT_GROUPS_CHANGE);
            Click(sheet.OptionPage.m_hWnd, IDC_IMPORT_FOLDER_CHANGE);
            Shoot(hwnd, name(L"220-ImportWizardOptionPage").c_str());
            press(PSBTN_NEXT);
            Shoot(hwnd, name(L"221-ImportWizardReadyPage").c_str());
            press(PSBTN_NEXT);
            HWND action = sheet.ActionPage.m_hWnd;
            // The worker waits at the gate; the bar shows a run under way.
            SendDlgItemMessageW(action, IDC_IMPORT_PROGRESS, PBM_SETRANGE32, 0, 10);
            SendDlgItemMessageW(action, IDC_IMPORT_PROGRESS, PBM_SETPOS, 4, 0);
            Shoot(hwnd, name(L"218-ImportWizardActionPage").c_str());
            // Opens the import gate: the two computers are handed out and the import can end.
            SetEvent(gate.Get());
            if (!PumpUntil([&] { return sheet.ActionPage.IsImportEnded(); })) ++g_failures;
            Pump();
            Shoot(hwnd, name(L"219-ImportWizardFinishPage").c_str());
            press(PSBTN_FINISH);
            sheet.DestroyWindow();
        }
    }
    // Hook and test tables reset so later shots use the real ones, and the globals no longer point
    // at events about to be closed.
    CDialog::SetInitHook({});
    SetImportNetworkForTest(nullptr);
    SetMacQueriesForTest(nullptr);
    g_importGate = nullptr;
    g_domainGate = nullptr;
}

// An action log of the hosts' power-ons and power-offs, some failed, for the log view's pictures.
void WriteScreenshotLog(const std::wstring& folder)
{
    CActionLogFileWriter writer(folder.c_str(), 10);
    const wchar_t* names[] = {L"総務-PC01", L"総務-PC02", L"営業-PC01", L"営業-PC02", L"開発サーバー", L"会議室-PC"};
    for (int i = 0; i < 12; ++i) {
        CActionItem item;
        // Six power-ons, then six shutdowns of the same hosts.
        item.Type = i < 6 ? ActionTypePowerOn : ActionTypeShutdown;
        item.Host.DisplayName = names[i % 6];
        item.Host.HostName = Format(L"PC%02d", i % 6 + 1);
        // Items seven seconds apart, each lasting 1 to 3 seconds by i % 3.
        item.StartTime = 1765600000 + i * 7;
        item.EndTime = item.StartTime + (i % 3) + 1;
        // i % 5 == 3 fails items 3 and 8, item 10 is skipped, and the other nine succeed.
        item.State = i % 5 == 3 ? ActionItemFailed : (i == 10 ? ActionItemSkipped : ActionItemSucceeded);
        if (item.State == ActionItemFailed) {
            item.Result = static_cast<HRESULT>(0x800705B4);
            item.Message = L"このオペレーションはタイムアウト期間が過ぎたために完了しませんでした。";
        }
        writer.Write(item);
    }
}

// The program's real main window over a small store at the DPI set now; with actionLog, the log node selected and
// two rows of the log selected.
void ShootMainFrame(const wchar_t* name, UINT listStyle, bool actionLog = false)
{
    ScratchRegistry registry;
    {
        // Filled in its own block so this store is closed before the main frame opens the same
        // scratch key.
        CGavelinRegistryDB store(kStoreVersion2015, ScreenshotGroups);
        FillScreenshotStore(store);
    }
    CGavelinApp app;
    app.Plugins.LoadAll();
    // The log of these pictures, with the start's status checks added to it.
    ScratchFolder logs;
    if (actionLog) {
        app.Settings.LogOutputFolder = logs.Path();
        WriteScreenshotLog(logs.Path());
    }
    // No splash window during these shots.
    CSplashWnd::s_showSplash = FALSE;
    CGavelinDoc document(app.Settings);
    document.OnNewDocument();
    CMainFrame frame(document, CFrameServices{app.Settings, app.Plugins, app.AssetMaster, false, WriteAutorunEntry});
    if (!frame.LoadFrame()) {
        ++g_failures;
        return;
    }
    app.m_mainWindow = frame.m_hWnd;
    // Wide enough for the toolbar's twelve buttons with their texts (a narrower window clips the last ones).
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, ScaleByDpi(800), ScaleByDpiY(520), SWP_NOZORDER);
    ShowWindow(frame.m_hWnd, SW_SHOW);
    // The start lists every host and checks their states in the background: wait for the list to show them.
    HWND list = GetDlgItem(frame.m_hWnd, IDW_PANE_FIRST);
    DWORD until = GetTickCount() + 10000;
    while (!ShowsCheckedStates(list) && GetTickCount() < until) Pump();
    if (!ShowsCheckedStates(list)) {
        fwprintf(stderr, L"%ls: the host list does not show the checked states\n", name);
        ++g_failures;
    }
    // The folders' root opened so the three folders show in the tree.
    if (HTREEITEM node = frame.Tree().FindTopNode(TreeNodeFoldersRoot)) {
        TreeView_Expand(frame.Tree().m_hWnd, node, TVE_EXPAND);
    }
    // listStyle is a view command such as ID_VIEW_DETAILS, sent as if chosen from the menu.
    SendMessageW(frame.m_hWnd, WM_COMMAND, listStyle, 0);
    if (actionLog) {
        TreeView_SelectItem(frame.Tree().m_hWnd, frame.Tree().FindLogFolderNode(kLogFolderId));
        // Looked up again after the log node is selected, since the pane with this id now shows
        // the log.
        HWND log = GetDlgItem(frame.m_hWnd, IDW_PANE_FIRST);
        for (int row : {1, 4}) ListView_SetItemState(log, row, LVIS_SELECTED, LVIS_SELECTED);
        Pump();
        // Fewer than the twelve written items means the log view did not show the whole log.
        if (ListView_GetItemCount(log) < 12) {
            fwprintf(stderr, L"%ls: the log view shows %d rows\n", name, ListView_GetItemCount(log));
            ++g_failures;
        }
    }
    Shoot(frame.m_hWnd, name);
    // Cleared before the frame is destroyed.
    app.m_mainWindow = nullptr;
    frame.DestroyWindow();
}

// The host sheet on one host, several hosts and a new host, each page in turn, and the plug-in information boxes;
// the suffix tells the DPI.
void ShootHostSheets(CPluginManagerSet& plugins, const std::wstring& suffix)
{
    ScratchRegistry registry;
    // 26 groups with fresh GUIDs, named with the letters A to Z and flagged 1 << i; B gets a
    // comment.
    CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) {
        for (int i = 0; i < 26; ++i) {
            CGroup group;
            CreateGuid(group.GroupId);
            group.GroupName = std::wstring(L"グループ") + static_cast<wchar_t>(L'A' + i);
            group.GroupFlag = 1u << i;
            if (i == 1) group.Comment = L"営業部";
            data.Groups.push_back(group);
        }
        return S_OK;
    });
    if (FAILED(store.Initialize())) {
        ++g_failures;
        return;
    }
    CFolder folder;
    folder.FolderName = L"東京本社";
    store.AddFolder(folder);
    HostSheetContext context;
    context.Store = &store;
    context.CurrentFolderId = folder.FolderId;
    context.Plugins = &plugins;

    CHost host;
    host.DisplayName = L"経理部-PC01";
    host.HostName = L"pc01.example.local";
    host.Comment = L"経理部の共用パソコン";
    host.FolderId = folder.FolderId;
    host.IPAddress = 0xC0A8010B;
    host.SubnetMask = 0xFFFFFF00;
    host.BroadcastAddress = 0xC0A801FF;
    const BYTE mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    memcpy(host.MACAddress, mac, 6);
    // Flags 0x3 (groups A and B) for this host and 0x2 (B only) for the other, so the two-host
    // sheet shows groups that differ.
    host.GroupFlag = 0x3;
    host.DHCPClient = 1;
    CHost other = host;
    other.GroupFlag = 0x2;
    other.DHCPClient = 0;
    std::wstring faceName;
    WORD pointSize = 0;
    CHostPropertySheet::GetTemplateFont(IDD_HOST_GENERAL, faceName, pointSize);
    const struct {
        const wchar_t* name;
        std::vector<CHost> hosts;
        BOOL showValues;
        UINT caption;
    } sheets[] = {
        {L"HostSheet-OneHost", {host}, TRUE, IDS_HOST_PROPERTIES},
        {L"HostSheet-TwoHosts", {host, other}, TRUE, IDS_HOST_PROPERTIES},
        {L"HostSheet-NewHost", {CHost()}, FALSE, IDS_CREATE_HOST},
    };
    for (const auto& shot : sheets) {
        std::vector<CHost> hosts = shot.hosts;
        // Each sheet gets its own copy of the case's hosts.
        CHostPropertySheet sheet(hosts, shot.showValues, shot.caption, nullptr, context, faceName, pointSize);
        if (!sheet.Create()) {
            ++g_failures;
            continue;
        }
        const std::vector<HostPage>& kinds = sheet.GetPageKinds();
        for (size_t i = 0; i < kinds.size(); ++i) {
            SendMessageW(sheet.m_hWnd, PSM_SETCURSEL, i, 0);
            const UINT page = sheet.GetPage(kinds[i])->m_templateId;
            // Named template id, case, page number and suffix, e.g. HostSheet-TwoHosts on its
            // first page at 96 dpi gives <id>-HostSheet-TwoHosts-1-96dpi.
            Shoot(sheet.m_hWnd, Format(L"%u-%ls-%u%ls", page, shot.name, static_cast<unsigned>(i + 1),
                                      suffix.c_str()).c_str());
        }
    }

    std::vector<CGavelinModule*> modules;
    plugins.ModuleManager.GetAll(modules);
    PLUGININFOW info = {};
    // With no module, or when its info query does not return S_OK, sample texts fill the info so
    // both boxes still have text to show.
    if (modules.empty() || modules[0]->QueryInfo(info) != S_OK) {
        wcscpy(info.DisplayName, L"エージェント接続モジュール");
        wcscpy(info.FileName, L"GVMGVAgent.dll");
        wcscpy(info.Description, L"ホストのエージェントサービスに接続して電源を操作します。");
    }
    {
        CModuleAboutDlg box;
        box.PluginInfo = &info;
        ShootDialog(box, (L"226-ModuleAboutDlg" + suffix).c_str(), [](HWND) {});
    }
    {
        CVirtualMachineControllerAboutDlg box;
        box.PluginInfo = &info;
        ShootDialog(box, (L"233-VirtualMachineControllerAboutDlg" + suffix).c_str(), [](HWND) {});
    }
}

void ShootSplash()
{
    // ShowSplashScreen is expected to set s_splash; null afterwards counts as a failure.
    CSplashWnd::ShowSplashScreen(nullptr);
    if (!CSplashWnd::s_splash) {
        ++g_failures;
        return;
    }
    Shoot(CSplashWnd::s_splash->m_hWnd, L"310-SplashWnd");
    CSplashWnd::s_splash->DestroyWindow();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Without the folder argument nothing is shot and the exit code is 2.
    if (argc < 2) {
        fwprintf(stderr, L"usage: Screenshots <folder>\n");
        return 2;
    }
    g_folder = argv[1];
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);
    // Shots at 96 dpi first; SetDpiInfoForTest below switches the rest to 144 dpi, as their names
    // say.
    ShootDialogs();
    ShootExternalPrograms(L"");
    ShootSettingsDialogs(L"-96dpi");
    ShootFrame();
    {
        // The host list and the progress dialog on the kit power module beside the program (it answers as each
        // host's options say).
        CPluginManagerSet plugins;
        plugins.LoadAll();
        CStandInViewSite site;
        site.plugins = &plugins;
        // The same plug-ins serve the list, the progress dialog and the host sheets.
        site.hasNode = false;  // no store: the rows come from the hosts given to the view
        ShootHostList(site);
        ShootActionDialog(site);
        ShootHostSheets(plugins, L"-96dpi");
    }
    ShootSplash();
    // OLE is set up before the main frame shots and stays for the rest of the run.
    OleInitialize(nullptr);
    ShootMainFrame(L"MainFrame-96dpi", ID_VIEW_LARGEICON);
    ShootMainFrame(L"MainFrame-ActionLog-96dpi", ID_VIEW_DETAILS, true);
    ShootSelectionDialogs(L"96dpi");
    ShootImportWizard(L"-96dpi");
    SetDpiInfoForTest(144, 144);
    ShootMainFrame(L"MainFrame-144dpi", ID_VIEW_DETAILS);
    ShootMainFrame(L"MainFrame-ActionLog-144dpi", ID_VIEW_DETAILS, true);
    ShootSelectionDialogs(L"144dpi");
    ShootImportWizard(L"-144dpi");
    ShootExternalPrograms(L"-144dpi");
    {
        CPluginManagerSet plugins;
        plugins.LoadAll();
        ShootHostSheets(plugins, L"-144dpi");
    }
    ShootSettingsDialogs(L"-144dpi");
    // Exit code 0 only when no shot or check failed.
    return g_failures == 0 ? 0 : 1;
}
