#include "AboutDlg.h"

#include "ErrorMessageBox.h"

#include "base/Clipboard.h"
#include "base/FileVersionInfo.h"
#include "base/ResourceString.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "res/Resource.h"
#include "ui/DpiInfo.h"
#include "ui/ListViewCtrl.h"
#include "ui/OemResources.h"

#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>

CAboutDlg::CAboutDlg(HWND parent) : CDialog(IDD_ABOUT, parent) {}

std::wstring CAboutDlg::WebAddress()
{
    return LoadResourceString(IDS_MAKER_WEB_ADDRESS);
}

UINT CAboutDlg::BannerForDpi(int snappedDpi)
{
    switch (snappedDpi) {
    case 96: return IDB_ABOUT_96;
    case 120: return IDB_ABOUT_120;
    case 144: return IDB_ABOUT_144;
    case 192: return IDB_ABOUT_192;
    case 240: return IDB_ABOUT_240;
    // Any other value takes one of the two ends: above 240 the 240 banner, otherwise the 96 one,
    // so 168 also gets the 96 banner.
    default: return snappedDpi > 240 ? IDB_ABOUT_240 : IDB_ABOUT_96;
    }
}

std::wstring CAboutDlg::VersionLine(const VS_FIXEDFILEINFO& version)
{
    return Format(L"Version %d.%02d (%d.%d.%d.%d)", HIWORD(version.dwFileVersionMS), LOWORD(version.dwFileVersionMS),
                  HIWORD(version.dwFileVersionMS), LOWORD(version.dwFileVersionMS), HIWORD(version.dwFileVersionLS),
                  LOWORD(version.dwFileVersionLS));
}

std::wstring CAboutDlg::FileVersionText(const VS_FIXEDFILEINFO& version)
{
    return Format(L"%d.%d.%d.%d", HIWORD(version.dwFileVersionMS), LOWORD(version.dwFileVersionMS),
                  HIWORD(version.dwFileVersionLS), LOWORD(version.dwFileVersionLS));
}

std::wstring CAboutDlg::ModulesText(const std::vector<ModuleEntry>& modules)
{
    std::wstring text;
    for (const ModuleEntry& module : modules) text += module.Name + L"\t" + module.Version + L"\t" + module.Path + L"\n";
    return text;
}

BOOL CAboutDlg::EnumModules(std::vector<ModuleEntry>& modules)
{
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId()));
    if (!process) return FALSE;
    DWORD needed = 0;
    // The first call passes no buffer, only to learn the size needed in bytes. A failure or a zero
    // size gives FALSE with nothing added.
    if (!EnumProcessModules(process.Get(), nullptr, 0, &needed) || needed == 0) return FALSE;
    std::vector<HMODULE> handles(needed / sizeof(HMODULE));
    if (!EnumProcessModules(process.Get(), handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)),
                            &needed)) {
        return FALSE;
    }
    // A module loaded between the two calls is left for the next listing.
    handles.resize(std::min<size_t>(handles.size(), needed / sizeof(HMODULE)));
    for (HMODULE handle : handles) {
        wchar_t path[MAX_PATH] = {};
        wchar_t name[MAX_PATH] = {};
        // A failure leaves the zero-filled buffer, so a module whose path or name cannot be read
        // is listed with empty text.
        GetModuleFileNameExW(process.Get(), handle, path, MAX_PATH);
        GetModuleBaseNameW(process.Get(), handle, name, MAX_PATH);
        ModuleEntry entry{name, path, {}};
        CFileVersionInfo version;
        if (version.Load(path)) {
            if (const VS_FIXEDFILEINFO* fixed = version.GetFixedFileInfo()) entry.Version = FileVersionText(*fixed);
        }
        modules.push_back(std::move(entry));
    }
    return TRUE;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::wstring address = WebAddress();
    SetItemText(IDC_ABOUT_LINK, L"<a href=\"" + address + L"\">" + address + L"</a>");
    LITEM item = {};
    item.mask = LIF_ITEMINDEX | LIF_URL;
    item.iLink = 0;
    // The address is cut to fit the link item's URL buffer; OnNotify opens this copy, not the
    // shown text.
    lstrcpynW(item.szUrl, address.c_str(), L_MAX_URL_LENGTH);
    SendDlgItemMessageW(m_hWnd, IDC_ABOUT_LINK, LM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));

    ShowBanner();
    HMODULE oem = GetOemResourceModule();
    // With no OEM module, or an empty OEM string, the program's own title is used.
    std::wstring title = oem ? LoadModuleString(oem, IDS_ABOUT_TITLE) : std::wstring();
    if (title.empty()) title = LoadResourceString(IDS_ABOUT_TITLE);
    SetWindowTextW(m_hWnd, title.c_str());

    CFileVersionInfo version;
    const VS_FIXEDFILEINFO* fixed = version.Load(nullptr) ? version.GetFixedFileInfo() : nullptr;
    if (!fixed) return FALSE;
    SetItemText(IDC_ABOUT_VERSION, VersionLine(*fixed));
    const std::wstring copyright = version.GetStringValue(L"LegalCopyright");
    if (!copyright.empty()) SetItemText(IDC_ABOUT_COPYRIGHT, copyright);

    CListViewCtrl list(GetItem(IDC_ABOUT_MODULES));
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    RECT client = {};
    GetClientRect(list, &client);
    // The columns share the client width less a vertical scroll bar as two eighths, two eighths
    // and four eighths: client 417 with a 16-pixel bar gives 400, split 100, 100 and 200.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL) - 1;
    list.InsertColumns({{LoadResourceString(IDS_MODULE_FILE), MulDiv(width, 2, 8)},
                        {LoadResourceString(IDS_MODULE_VERSION), MulDiv(width, 2, 8)},
                        {LoadResourceString(IDS_MODULE_PATH), MulDiv(width, 4, 8)}});
    std::vector<ModuleEntry> modules;
    // A failed listing leaves the list empty.
    EnumModules(modules);
    for (const ModuleEntry& module : modules) {
        ListViewRow row;
        row.Texts = {module.Name, module.Version, module.Path};
        list.InsertRow(list.GetRowCount(), row);
    }
    return TRUE;
}

void CAboutDlg::ShowBanner()
{
    HWND banner = GetItem(IDC_ABOUT_BANNER);
    // m_banner owns the new bitmap; the static control's previous image is deleted unless it is
    // that same bitmap.
    m_banner.Reset(LoadOemFirstBitmap(BannerForDpi(GetDpiInfo().SnappedDpiX)));
    if (HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(
            SendMessageW(banner, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_banner.Get())))) {
        if (previous != m_banner.Get()) DeleteObject(previous);
    }
    // Left and top stay; the banner takes the client width and keeps its proportions.
    RECT frame = {};
    GetWindowRect(banner, &frame);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // The height scales the frame's bottom edge by the client width over the frame width. A frame
    // at left 0, top 0, 300 wide and 100 high, in a client 600 wide, gives a 600 by 200 banner. A
    // frame of zero width is left as it is.
    const int frameWidth = frame.right - frame.left;
    if (frameWidth <= 0) return;
    const int width = client.right - frame.left;
    const int height = MulDiv(client.right, frame.bottom, frameWidth) - frame.top;
    MoveWindow(banner, frame.left, frame.top, width, height, TRUE);
}

bool CAboutDlg::OnCommand(UINT id, UINT notifyCode, HWND control)
{
    if (id == IDC_ABOUT_COPY && notifyCode == BN_CLICKED) {
        OnCopyInfo();
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

void CAboutDlg::OnCopyInfo()
{
    // The modules loaded now, whatever the list shows.
    std::vector<ModuleEntry> modules;
    EnumModules(modules);
    // If the listing fails, empty text is copied; only a clipboard failure is reported.
    const HRESULT hr = CopyTextToClipboard(m_hWnd, ModulesText(modules));
    if (FAILED(hr)) ShowErrorMessage(m_hWnd, IDS_COPY_FAILED, hr);
}

bool CAboutDlg::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom != IDC_ABOUT_LINK || (header.code != NM_CLICK && header.code != NM_RETURN)) return false;
    const NMLINK& link = reinterpret_cast<const NMLINK&>(header);
    // The root owner, not the About box, is passed as the parent for any window the shell shows.
    ShellExecuteW(GetAncestor(m_hWnd, GA_ROOTOWNER), L"open", link.item.szUrl, nullptr, nullptr, SW_SHOWNORMAL);
    result = 0;
    return true;
}
