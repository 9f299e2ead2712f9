#pragma once
#include "ui/Dialog.h"
#include "ui/ScopedGdi.h"

#include <string>
#include <vector>

// One module loaded in this process, as the About box lists it.
struct ModuleEntry {
    std::wstring Name;     // the base name
    std::wstring Path;     // the full path
    std::wstring Version;  // "major.minor.build.revision", empty without version information
};

// The program's About box: its banner, version and copyright, the maker's web site, and the modules loaded in the
// process with a button that copies them.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(HWND parent = nullptr);

    // The modules of this process in the order the system lists them; FALSE when they cannot be listed.
    static BOOL EnumModules(std::vector<ModuleEntry>& modules);
    // "Name\tVersion\tPath\n" per module.
    static std::wstring ModulesText(const std::vector<ModuleEntry>& modules);
    // "Version %d.%02d (%d.%d.%d.%d)" of a fixed file version.
    static std::wstring VersionLine(const VS_FIXEDFILEINFO& version);
    // "%d.%d.%d.%d".
    static std::wstring FileVersionText(const VS_FIXEDFILEINFO& version);
    // The banner for a snapped DPI: 96 -> 311, 120 -> 260, 144 -> 262, 192 -> 264, 240 -> 267; other values 311 up
    // to 240 and 267 above.
    static UINT BannerForDpi(int snappedDpi);
    // The web address behind the link (one string of the program's).
    static std::wstring WebAddress();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    void ShowBanner();
    void OnCopyInfo();

    ScopedBitmap m_banner;
};
