// A stand-in for the GUI program in the end-to-end driver's own test: a main window with the program's window
// property, a tree and a list, one command that adds a row and the exit command.
#include "ui/FrameWnd.h"
#include "ui/GuiApp.h"
#include "ui/MessageLoop.h"

#include <commctrl.h>

namespace {

const wchar_t kProperty[] = L"{34908F30-5C15-4079-9EB5-B35180F32D8C}";
const UINT kAddRow = 32964;
const UINT kExit = 57665;

class FakeFrame : public CFrameWnd {
public:
    HWND tree = nullptr;
    HWND list = nullptr;

    bool OnCommand(UINT id) override
    {
        if (id == kAddRow) {
            AddRow(L"host-new", L"10.0.0.9");
            return true;
        }
        if (id == kExit) {
            DestroyWindow();
            return true;
        }
        return CFrameWnd::OnCommand(id);
    }

    void AddRow(const wchar_t* name, const wchar_t* address)
    {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<wchar_t*>(name);
        int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(address);
        SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }

    HTREEITEM AddNode(HTREEITEM parent, const wchar_t* text)
    {
        TVINSERTSTRUCTW insert = {};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(text);
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);
    CGuiApp app;
    FakeFrame frame;
    if (!frame.CreateFrame(L"GavelinFakeGui", L"Gavelin", WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return 2;
    app.m_mainWindow = frame.m_hWnd;
    SetPropW(frame.m_hWnd, kProperty, reinterpret_cast<HANDLE>(1));
    frame.tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, frame.m_hWnd,
                                 reinterpret_cast<HMENU>(1045), nullptr, nullptr);
    frame.list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 200, 0, 300, 300,
                                 frame.m_hWnd, reinterpret_cast<HMENU>(59648), nullptr, nullptr);
    LVCOLUMNW column = {LVCF_TEXT | LVCF_WIDTH, 0, 100, const_cast<wchar_t*>(L"名前")};
    SendMessageW(frame.list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<wchar_t*>(L"IP アドレス");
    SendMessageW(frame.list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    HTREEITEM all = frame.AddNode(TVI_ROOT, L"すべてのホスト");
    HTREEITEM folders = frame.AddNode(TVI_ROOT, L"フォルダ");
    frame.AddNode(folders, L"東京");
    frame.AddNode(folders, L"大阪");
    (void)all;
    frame.AddRow(L"host-a", L"10.0.0.1");
    frame.AddRow(L"ホストB", L"10.0.0.2");
    ShowWindow(frame.m_hWnd, SW_SHOW);
    int code = CMessageLoop::ForThread().Run();
    RemovePropW(frame.m_hWnd, kProperty);
    return code;
}
