/*
 * Reads and changes tree views, list views, tab controls, status bars and IP address controls in
 * another program by lending them a RemoteBuffer. The item structure is written at offset 0 and
 * its text pointer aims just past it in the same block. The message then carries the block's
 * remote address, and the text is read back from that offset. Sends go through SendMessageTimeoutW
 * with SMTO_ABORTIFHUNG and a 10-second bound. Reads fail softly, giving empty results or false;
 * of these functions, only SelectTreeNode throws Failure.
 */
#include "RemoteControls.h"

#include "RemoteBuffer.h"
#include "RemoteCall.h"

#include <commctrl.h>

#include <algorithm>

namespace GuiDriver {

namespace {

// Room for text in each block, in characters; a control fills at most this many into it.
constexpr int kTextCharacters = 1024;
// Bound for each control message, shorter than kDefaultWaitMs.
constexpr DWORD kControlTimeoutMs = 10000;

// A message to a control of another program that answers a value; false when the program did not answer in time.
bool SendTo(HWND control, UINT message, WPARAM wParam, const void* remote, LRESULT& result)
{
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG gives up at once when the system deems the program hung, rather than
    // waiting out the time.
    if (!SendMessageTimeoutW(control, message, wParam, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                             kControlTimeoutMs, &answer)) {
        return false;
    }
    result = static_cast<LRESULT>(answer);
    return true;
}

std::wstring ReadRemoteText(const RemoteBuffer& buffer, size_t offset, size_t characters)
{
    std::wstring text(characters, L'\0');
    // Zero characters gives an empty string without a read; a failed read gives one too.
    if (characters == 0 || !buffer.Read(offset, text.data(), characters * sizeof(wchar_t))) return std::wstring();
    // The text is cut at the first null; wcsnlen stops at characters, so a block without a
    // terminator keeps all of them.
    text.resize(wcsnlen(text.c_str(), characters));
    return text;
}

std::wstring TreeText(HWND tree, const RemoteBuffer& buffer, HTREEITEM node)
{
    TVITEMW item = {};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    // The pointer is a remote address in the same block, so the control writes the text exactly
    // where ReadRemoteText looks.
    item.pszText = reinterpret_cast<LPWSTR>(buffer.Address(sizeof(item)));
    item.cchTextMax = kTextCharacters;
    LRESULT got = FALSE;
    // Each failure, including a FALSE answer from the control, yields an empty text rather than an
    // error.
    if (!buffer.Write(0, &item, sizeof(item)) || !SendTo(tree, TVM_GETITEMW, 0, buffer.Address(), got) || !got) {
        return std::wstring();
    }
    return ReadRemoteText(buffer, sizeof(item), kTextCharacters);
}

HTREEITEM NextNode(HWND tree, UINT relation, HTREEITEM node)
{
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(node), SMTO_ABORTIFHUNG,
                        kControlTimeoutMs, &answer);
    return reinterpret_cast<HTREEITEM>(answer);
}

void WalkTree(HWND tree, const RemoteBuffer& buffer, HTREEITEM node, int depth, std::vector<TreeNode>& out)
{
    // Each sibling is followed at once by its subtree one level deeper, so the list is in
    // pre-order; e.g. A, its child B at depth 1, then A's sibling C at depth 0.
    for (; node; node = NextNode(tree, TVGN_NEXT, node)) {
        out.push_back({depth, TreeText(tree, buffer, node)});
        WalkTree(tree, buffer, NextNode(tree, TVGN_CHILD, node), depth + 1, out);
    }
}

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// LVM_SETITEMSTATE on one row (-1: every row); a program that hangs fails it.
bool SetListItemState(HWND list, const RemoteBuffer& buffer, int row, UINT state, UINT mask)
{
    LVITEMW item = {};
    // LVM_SETITEMSTATE takes only state and stateMask from the structure; the row travels in
    // wParam, where -1 reaches every row.
    item.state = state;
    item.stateMask = mask;
    LRESULT done = FALSE;
    // A FALSE answer from the list counts as failure as well.
    return buffer.Write(0, &item, sizeof(item)) &&
           SendTo(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), buffer.Address(), done) && done != FALSE;
}

}  // namespace

std::vector<TreeNode> ReadTree(HWND tree)
{
    std::vector<TreeNode> nodes;
    // One block serves every node, because each TreeText call rewrites both the structure and the
    // text area before it reads.
    RemoteBuffer buffer(tree, sizeof(TVITEMW) + kTextCharacters * sizeof(wchar_t));
    if (!buffer.IsValid()) return nodes;
    WalkTree(tree, buffer, NextNode(tree, TVGN_ROOT, nullptr), 0, nodes);
    return nodes;
}

std::vector<std::wstring> ReadSelectedTreePath(HWND tree)
{
    std::vector<std::wstring> path;
    RemoteBuffer buffer(tree, sizeof(TVITEMW) + kTextCharacters * sizeof(wchar_t));
    if (!buffer.IsValid()) return path;
    // Climbs from the selected node to its root, inserting at the front so the result reads root
    // first; e.g. C under B under A gives A, B, C.
    for (HTREEITEM node = NextNode(tree, TVGN_CARET, nullptr); node; node = NextNode(tree, TVGN_PARENT, node)) {
        path.insert(path.begin(), TreeText(tree, buffer, node));
    }
    return path;
}

void SelectTreeNode(HWND tree, const std::vector<std::wstring>& path)
{
    RemoteBuffer buffer(tree, sizeof(TVITEMW) + kTextCharacters * sizeof(wchar_t));
    if (!buffer.IsValid()) throw Failure(L"no memory in the program of " + Describe(tree));
    HTREEITEM node = nullptr;
    std::wstring where = L"at the top";
    for (const std::wstring& text : path) {
        std::vector<std::wstring> seen;
        // The first level starts from the root list, and each later level from the children of the
        // node matched above it.
        HTREEITEM child = NextNode(tree, node ? TVGN_CHILD : TVGN_ROOT, node);
        for (; child; child = NextNode(tree, TVGN_NEXT, child)) {
            seen.push_back(TreeText(tree, buffer, child));
            // The first sibling with an equal text wins; later duplicates are never reached.
            if (seen.back() == text) break;
        }
        // A null child means the siblings ran out without a match, and the message lists every
        // text seen at that level.
        if (!child) {
            std::wstring found;
            for (const std::wstring& name : seen) found += (found.empty() ? L"" : L", ") + Quoted(name);
            throw Failure(Describe(tree) + L" has no node " + Quoted(text) + L" " + where + L"; there are [" + found +
                          L"]");
        }
        node = child;
        where = L"under " + Quoted(text);
    }
    // An empty path leaves node null, so nothing is sent.
    if (!node) throw Failure(L"selecting a node of " + Describe(tree) + L": the path is empty");
    // Deliver is used rather than SendTo, so a window the program opens while handling the
    // selection ends the wait instead of running it out.
    Deliver(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node),
            L"selecting node " + Quoted(path.back()) + L" of " + Describe(tree));
}

std::vector<std::vector<std::wstring>> ReadList(HWND list, int columns)
{
    std::vector<std::vector<std::wstring>> rows;
    RemoteBuffer buffer(list, sizeof(LVITEMW) + kTextCharacters * sizeof(wchar_t));
    LRESULT count = 0;
    // No memory, or no answer to the count, gives an empty list.
    if (!buffer.IsValid() || !SendTo(list, LVM_GETITEMCOUNT, 0, nullptr, count)) return rows;
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = reinterpret_cast<LPWSTR>(buffer.Address(sizeof(item)));
            item.cchTextMax = kTextCharacters;
            LRESULT length = 0;
            // A failed write or send counts as length 0 and adds an empty cell, so every row keeps
            // one cell per column.
            if (!buffer.Write(0, &item, sizeof(item)) || !SendTo(list, LVM_GETITEMTEXTW, row, buffer.Address(), length)) {
                length = 0;
            }
            cells.push_back(ReadRemoteText(buffer, sizeof(item), static_cast<size_t>(std::max<LRESULT>(0, length))));
        }
        rows.push_back(cells);
    }
    return rows;
}

bool SelectListRows(HWND list, const std::vector<int>& rows)
{
    // Only the structure is needed; no text travels.
    RemoteBuffer buffer(list, sizeof(LVITEMW));
    LRESULT count = 0;
    if (!buffer.IsValid() || !SendTo(list, LVM_GETITEMCOUNT, 0, nullptr, count)) return false;
    // Every row is checked before anything changes, so an out-of-range row leaves the selection
    // untouched.
    if (std::any_of(rows.begin(), rows.end(), [count](int row) { return row < 0 || row >= count; })) return false;
    // Clears selection and focus on every row first, so only the listed rows end up selected.
    if (!SetListItemState(list, buffer, -1, 0, LVIS_SELECTED | LVIS_FOCUSED)) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The first listed row also takes the focus; e.g. rows {4, 1} focus row 4 and select both.
        const UINT state = i == 0 ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
        if (!SetListItemState(list, buffer, rows[i], state, state)) return false;
    }
    return true;
}

std::vector<std::wstring> ReadTabs(HWND tabs)
{
    std::vector<std::wstring> titles;
    RemoteBuffer buffer(tabs, sizeof(TCITEMW) + kTextCharacters * sizeof(wchar_t));
    LRESULT count = 0;
    if (!buffer.IsValid() || !SendTo(tabs, TCM_GETITEMCOUNT, 0, nullptr, count)) return titles;
    for (int index = 0; index < count; ++index) {
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = reinterpret_cast<LPWSTR>(buffer.Address(sizeof(item)));
        item.cchTextMax = kTextCharacters;
        // Emptied first: a tab without text leaves the buffer as it was.
        const wchar_t none = L'\0';
        LRESULT got = FALSE;
        if (!buffer.Write(0, &item, sizeof(item)) || !buffer.Write(sizeof(item), &none, sizeof(none)) ||
            !SendTo(tabs, TCM_GETITEMW, index, buffer.Address(), got) || !got) {
            titles.emplace_back();
            continue;
        }
        titles.push_back(ReadRemoteText(buffer, sizeof(item), kTextCharacters));
    }
    return titles;
}

std::wstring ReadStatusText(HWND statusBar, int pane)
{
    LRESULT length = 0;
    if (!SendTo(statusBar, SB_GETTEXTLENGTHW, pane, nullptr, length)) return std::wstring();
    // The low word holds the length in characters, and one more is added for the null; e.g. a
    // 12-character pane gets a 13-character block.
    const size_t characters = LOWORD(length) + 1;
    RemoteBuffer buffer(statusBar, characters * sizeof(wchar_t));
    LRESULT got = 0;
    // The block is sized to this pane, which is why it is allocated only once the length is known.
    if (!buffer.IsValid() || !SendTo(statusBar, SB_GETTEXTW, pane, buffer.Address(), got)) return std::wstring();
    return ReadRemoteText(buffer, 0, characters);
}

bool ReadIpAddress(HWND control, DWORD& address, int& filledFields)
{
    RemoteBuffer buffer(control, sizeof(DWORD));
    const DWORD zero = 0;
    LRESULT filled = 0;
    // The write also fails when no block was allocated, so no separate IsValid check is needed.
    if (!buffer.Write(0, &zero, sizeof(zero)) || !SendTo(control, IPM_GETADDRESS, 0, buffer.Address(), filled) ||
        !buffer.Read(0, &address, sizeof(address))) {
        return false;
    }
    // IPM_GETADDRESS answers the number of non-blank fields, from 0 to 4.
    filledFields = static_cast<int>(filled);
    return true;
}

}  // namespace GuiDriver
