#include "GuiDriver.h"

#include <algorithm>

#include <commctrl.h>

namespace GuiDriver {

namespace {

// Memory in another process for the control messages that carry pointers.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, size_t bytes) : m_bytes(bytes)
    {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        m_process.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
        if (m_process) m_address = VirtualAllocEx(m_process.Get(), nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBuffer()
    {
        if (m_address) VirtualFreeEx(m_process.Get(), m_address, 0, MEM_RELEASE);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool IsValid() const { return m_address != nullptr; }
    BYTE* Address(size_t offset = 0) const { return static_cast<BYTE*>(m_address) + offset; }
    bool Write(size_t offset, const void* data, size_t bytes) const
    {
        SIZE_T written = 0;
        return offset + bytes <= m_bytes && WriteProcessMemory(m_process.Get(), Address(offset), data, bytes, &written);
    }
    bool Read(size_t offset, void* data, size_t bytes) const
    {
        SIZE_T read = 0;
        return offset + bytes <= m_bytes && ReadProcessMemory(m_process.Get(), Address(offset), data, bytes, &read);
    }

private:
    ScopedHandle m_process;  // still open in the destructor, which frees the memory
    void* m_address = nullptr;
    size_t m_bytes;
};

constexpr int kTextCharacters = 1024;

struct FindContext {
    DWORD processId;
    const wchar_t* property;
    HWND found;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM context)
{
    auto* find = reinterpret_cast<FindContext*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == find->processId && GetPropW(window, find->property)) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring TreeText(HWND tree, const RemoteBuffer& buffer, HTREEITEM node)
{
    TVITEMW item = {};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = reinterpret_cast<LPWSTR>(buffer.Address(sizeof(item)));
    item.cchTextMax = kTextCharacters;
    if (!buffer.Write(0, &item, sizeof(item))) return std::wstring();
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.Address()))) return std::wstring();
    std::wstring text(kTextCharacters, L'\0');
    buffer.Read(sizeof(item), text.data(), kTextCharacters * sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), kTextCharacters));
    return text;
}

void WalkTree(HWND tree, const RemoteBuffer& buffer, HTREEITEM node, int depth, std::vector<TreeNode>& out)
{
    for (; node; node = reinterpret_cast<HTREEITEM>(
                     SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)))) {
        out.push_back({depth, TreeText(tree, buffer, node)});
        auto child = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(node)));
        WalkTree(tree, buffer, child, depth + 1, out);
    }
}

}  // namespace

Program::~Program()
{
    // Only the program this driver started is ended, and only when a test left it running.
    if (m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT) TerminateProcess(m_process.Get(), 1);
}

HRESULT Program::Start(const std::wstring& path, const std::wstring& arguments)
{
    if (m_process) return E_UNEXPECTED;
    std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    CloseHandle(info.hThread);
    m_process.Reset(info.hProcess);
    m_processId = info.dwProcessId;
    return S_OK;
}

HWND Program::WaitForMainWindow(DWORD timeoutMs)
{
    if (!m_process) return nullptr;
    // The program first waits for input in its message loop, or earlier when something of its start-up (COM, a
    // plug-in) peeks at its queue: the window is then looked for until it appears or the program ends.
    const DWORD start = GetTickCount();
    if (WaitForInputIdle(m_process.Get(), timeoutMs) != 0) return nullptr;
    for (;;) {
        if (HWND window = FindWindowWithProperty(m_processId, kMainWindowProperty)) {
            // The window exists before the program has placed and shown it; a message it answers arrives only
            // once the program's thread takes its messages again, after its start-up.
            DWORD_PTR result = 0;
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs ||
                !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs - elapsed, &result)) {
                return nullptr;
            }
            return window;
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs || WaitForSingleObject(m_process.Get(), std::min<DWORD>(20, timeoutMs - elapsed)) ==
                                        WAIT_OBJECT_0) {
            return nullptr;
        }
    }
}

bool Program::WaitForExit(DWORD timeoutMs, DWORD& exitCode)
{
    if (!m_process || WaitForSingleObject(m_process.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(m_process.Get(), &exitCode) != FALSE;
}

HWND FindWindowWithProperty(DWORD processId, const wchar_t* property)
{
    FindContext context = {processId, property, nullptr};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&context));
    return context.found;
}

bool SendCommand(HWND window, UINT id, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

namespace {

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindById(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<ControlSearch*>(context);
    if (GetDlgCtrlID(window) != search->id) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindControl(HWND parent, int id)
{
    ControlSearch search = {id, nullptr};
    EnumChildWindows(parent, FindById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<TreeNode> ReadTree(HWND tree)
{
    std::vector<TreeNode> nodes;
    RemoteBuffer buffer(tree, sizeof(TVITEMW) + kTextCharacters * sizeof(wchar_t));
    if (!buffer.IsValid()) return nodes;
    auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    WalkTree(tree, buffer, root, 0, nodes);
    return nodes;
}

std::vector<std::vector<std::wstring>> ReadList(HWND list, int columns)
{
    std::vector<std::vector<std::wstring>> rows;
    RemoteBuffer buffer(list, sizeof(LVITEMW) + kTextCharacters * sizeof(wchar_t));
    if (!buffer.IsValid()) return rows;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = reinterpret_cast<LPWSTR>(buffer.Address(sizeof(item)));
            item.cchTextMax = kTextCharacters;
            std::wstring text;
            if (buffer.Write(0, &item, sizeof(item))) {
                LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(buffer.Address()));
                text.assign(static_cast<size_t>(length > 0 ? length : 0), L'\0');
                if (length > 0) buffer.Read(sizeof(item), text.data(), static_cast<size_t>(length) * sizeof(wchar_t));
            }
            cells.push_back(text);
        }
        rows.push_back(cells);
    }
    return rows;
}

namespace {

constexpr DWORD kControlTimeoutMs = 10000;

// LVM_SETITEMSTATE on one row (-1: every row) of a list view of another process; a program that hangs fails it.
bool SetListItemState(HWND list, const RemoteBuffer& buffer, int row, UINT state, UINT mask)
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    if (!buffer.Write(0, &item, sizeof(item))) return false;
    DWORD_PTR result = FALSE;
    return SendMessageTimeoutW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                               reinterpret_cast<LPARAM>(buffer.Address()), SMTO_ABORTIFHUNG, kControlTimeoutMs,
                               &result) &&
           result != FALSE;
}

}  // namespace

bool SelectListRows(HWND list, const std::vector<int>& rows)
{
    RemoteBuffer buffer(list, sizeof(LVITEMW));
    if (!buffer.IsValid()) return false;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (std::any_of(rows.begin(), rows.end(), [count](int row) { return row < 0 || row >= count; })) return false;
    if (!SetListItemState(list, buffer, -1, 0, LVIS_SELECTED | LVIS_FOCUSED)) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const UINT state = i == 0 ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
        if (!SetListItemState(list, buffer, rows[i], state, state)) return false;
    }
    return true;
}

}  // namespace GuiDriver
