#pragma once
// What the host list tests share: a store in a scratch registry key, the view's site over it, a frame that keeps
// the menus opened on it, the kit's power module, and helpers that pump the test thread's messages.

#include "views/GavelinView.h"
#include "testing/StandInViewSite.h"

#include "support/ScratchRegistry.h"
#include "support/TestPaths.h"
#include "kit/TestPluginLog.h"

#include "engine/ActionManager.h"
#include "store/GavelinRegistryDB.h"
#include "config/AppConfig.h"
#include "model/AssetMasterDB.h"
#include "plugin/PluginManagerSet.h"
#include "ui/Dialog.h"
#include "testing/DialogDriver.h"
#include "ui/FrameWnd.h"
#include "res/Resource.h"

#include "base/Guid.h"
#include "base/Text.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr const wchar_t* kHostListKitModuleId = L"{5C1E0A77-3B2D-4E8F-9A61-7D0B2C4E8F11}";

// Pumps the thread's messages until done() holds; FALSE after 20 s without it.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (done()) return true;
        }
        if (done()) return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    }
}

// A host served by the kit's power module with the given options.
inline CHost KitHost(const std::wstring& name, DWORD address, const std::wstring& options = L"")
{
    CHost host;
    CreateGuid(host.HostId);
    host.DisplayName = name;
    host.HostName = name;
    host.IPAddress = address;
    GuidFromString(kHostListKitModuleId, &host.ModuleId);
    host.ModuleOption = options;
    return host;
}

// The frame the view lives in; keeps the items of the popup menus opened on it.
class HostListFrame : public CFrameWnd {
public:
    // The command items of the menus opened on the frame since the last clear, with their state (MF_GRAYED,
    // MF_CHECKED) after the frame's update pass; submenus are opened as the user would, one after the other.
    std::map<UINT, UINT> menuItems;
    int menusOpened = 0;
    // Closes a tracked menu as soon as it waits for input, so that a test can open one on its own thread.
    bool closeMenus = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITMENUPOPUP) {
            LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
            RecordMenu(reinterpret_cast<HMENU>(wParam));
            return result;
        }
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU && closeMenus) {
            EndMenu();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

private:
    void RecordMenu(HMENU menu)
    {
        ++menusOpened;
        int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            if (HMENU submenu = GetSubMenu(menu, i)) {
                SendMessageW(m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), i);
                continue;
            }
            UINT id = GetMenuItemID(menu, i);
            if (id != 0 && id != static_cast<UINT>(-1)) menuItems[id] = GetMenuState(menu, i, MF_BYPOSITION);
        }
    }
};

// The texts of one column of a list, top to bottom.
std::vector<std::wstring> ListColumnTexts(HWND list, int column);
// Selects those rows of a list and no others.
void SelectOnlyRows(HWND list, const std::vector<int>& rows);

// Error boxes shown while it lives: their message texts, closed at once.
class ErrorBoxRecorder : public DialogDriver::OpenedDialogRecorder {
public:
    ErrorBoxRecorder();
};

// Drives the host sheet's general page (one host or several) from inside the sheet's own modal loop, then presses
// the sheet's button: every sheet the same way, or each sheet by its step in turn (a sheet beyond the steps is
// cancelled). Counts the sheets it drove; error boxes are closed at once, their texts and owners kept (one init hook
// serves both), and what opened is noted in order ("sheet", "error").
class SheetDriver {
public:
    struct Step {
        std::function<void(HWND page)> fill;
        int button = PSBTN_OK;
    };
    SheetDriver(std::function<void(HWND page)> fill, int button = PSBTN_OK)
        : SheetDriver(std::vector<Step>{{std::move(fill), button}}, true)
    {
    }
    explicit SheetDriver(std::vector<Step> steps, bool repeatLast = false)
        : m_steps(std::move(steps)), m_repeatLast(repeatLast)
    {
        CDialog::SetInitHook([this](CDialog& dialog) {
            if (dialog.m_templateId == IDD_ERROR_MESSAGE) {
                errors.push_back(DialogDriver::ItemText(dialog.m_hWnd, IDC_ERROR_MESSAGE));
                errorOwners.push_back(GetWindow(dialog.m_hWnd, GW_OWNER));
                opened.push_back("error");
                dialog.EndDialog(IDOK);
                return;
            }
            if (dialog.m_templateId != IDD_HOST_GENERAL && dialog.m_templateId != IDD_HOST_MULTIPLE_GENERAL) return;
            HWND page = dialog.m_hWnd;
            const size_t index = static_cast<size_t>(sheets++);
            opened.push_back("sheet");
            Step step{[](HWND) {}, PSBTN_CANCEL};
            if (index < m_steps.size()) step = m_steps[index];
            else if (m_repeatLast && !m_steps.empty()) step = m_steps.back();
            dialog.After(0, [step, page] {
                step.fill(page);
                PostMessageW(GetParent(page), PSM_PRESSBUTTON, step.button, 0);
            });
        });
    }
    ~SheetDriver() { CDialog::SetInitHook(nullptr); }
    int sheets = 0;
    std::vector<std::wstring> errors;
    std::vector<HWND> errorOwners;
    std::vector<std::string> opened;

private:
    std::vector<Step> m_steps;
    bool m_repeatLast;
};

class HostListTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A view in a frame on a store of these hosts, after its initial update.
    void CreateView();
    // The view made next groups its rows by that asset item, as the saved settings tell it.
    void GroupByAssetItem(const std::wstring& key);
    // The row of the host and the header of its group; -1 and empty when no row holds it.
    int RowOfHost(const GUID& hostId) const;
    std::wstring GroupOfHost(const GUID& hostId) const;
    void AddHosts(std::vector<CHost>& hosts);
    std::vector<std::wstring> ColumnTexts(int column) const;
    void SelectRows(const std::vector<int>& rows);

    static CPluginManagerSet* s_plugins;
    ScratchRegistry m_registry;
    ScratchFolder m_scratch;
    CTestPluginLog m_pluginLog{m_scratch.Path(L"plugin-calls.log")};
    std::unique_ptr<CGavelinRegistryDB> m_store;
    CStandInViewSite m_site;
    HostListFrame m_frame;
    std::unique_ptr<CGavelinView> m_view;
};
