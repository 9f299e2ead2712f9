/*
 * Reads a message box of another program by walking its child windows. CollectChild, called back
 * by EnumChildWindows, sorts visible text statics and buttons into a Children pair. Message joins
 * the non-empty static texts with newlines in enumeration order. Buttons orders the buttons by
 * screen position and returns their control ids, which Press hands to the base class's Click.
 */
#include "RemoteMessageBox.h"

#include <commctrl.h>

#include <algorithm>

namespace GuiDriver {

namespace {

struct Children {
    std::vector<HWND> statics;
    std::vector<HWND> buttons;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM context)
{
    auto* children = reinterpret_cast<Children*>(context);
    // Class names are cut to 31 characters, which is room for both class names compared below.
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    // A hidden child is skipped, but the walk goes on.
    if (!IsWindowVisible(child)) return TRUE;
    try {
        // SS_TYPEMASK isolates the static's type, so the static that shows the box's icon never
        // reaches Message.
        if (lstrcmpiW(name, WC_STATICW) == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            children->statics.push_back(child);
        } else if (lstrcmpiW(name, WC_BUTTONW) == 0) {
            children->buttons.push_back(child);
        }
        return TRUE;
    } catch (...) {
        return FALSE;  // out of memory: no exception crosses the system's callback
    }
}

Children ChildrenOf(HWND box)
{
    Children children;
    // EnumChildWindows visits every descendant, not only direct children. If the callback returns
    // FALSE, the walk stops and the lists gathered so far are returned.
    EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

}  // namespace

RemoteMessageBox::RemoteMessageBox(HWND window) : RemoteDialog(window) {}

std::wstring RemoteMessageBox::Message() const
{
    std::wstring message;
    for (HWND text : ChildrenOf(m_window).statics) {
        std::wstring part = ReadText(text);
        if (part.empty()) continue;
        // Parts "Saved.", "" and "Retry?" give "Saved.\nRetry?".
        message += (message.empty() ? L"" : L"\n") + part;
    }
    return message;
}

std::vector<int> RemoteMessageBox::Buttons() const
{
    std::vector<HWND> buttons = ChildrenOf(m_window).buttons;
    // Sorts by rows by comparing top edges first, then left edges. Buttons at top 200 with left
    // 130 and 50 come out as 50, 130, and one at top 180 precedes both.
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    std::vector<int> ids;
    for (HWND button : buttons) ids.push_back(GetDlgCtrlID(button));
    return ids;
}

}  // namespace GuiDriver
