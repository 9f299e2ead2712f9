/*
 * Drives another program's property sheet or wizard through messages to its frame and its tab
 * control. The page shown comes from PSM_GETCURRENTPAGEHWND, and the titles and selected index
 * come from the first tab control under the frame. ShowPage selects with PSM_SETCURSEL, then
 * rereads the tab selection to learn whether the switch took place. WaitForPage polls the current
 * page until its window carries the wanted template id. Failures throw with the sheet's Name so a
 * report tells which window and step.
 */
#include "RemoteSheet.h"

#include "ui/Dialog.h"
#include "ui/PropertySheet.h"

#include <commctrl.h>

#include <algorithm>

namespace GuiDriver {

RemoteSheet::RemoteSheet(HWND window) : RemoteDialog(window) {}

UINT RemoteSheet::CaptionId() const
{
    // The property holds the id itself as a pointer-sized value, so a window without the property
    // gives 0.
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropW(m_window, kSheetCaptionProperty)));
}

RemoteDialog RemoteSheet::Page() const
{
    auto page = reinterpret_cast<HWND>(Ask(m_window, PSM_GETCURRENTPAGEHWND, 0, 0, L"asking " + Name() + L" for its page"));
    if (!page) throw Failure(Name() + L" shows no page (it has ended)");
    return RemoteDialog(page);
}

HWND RemoteSheet::Tabs() const
{
    // Only the frame's first tab-control child is looked at.
    HWND tabs = FindWindowExW(m_window, nullptr, WC_TABCONTROLW, nullptr);
    if (!tabs) throw Failure(Name() + L" has no tab control");
    return tabs;
}

std::vector<std::wstring> RemoteSheet::PageTitles() const
{
    return ReadTabs(Tabs());
}

int RemoteSheet::CurrentIndex() const
{
    return static_cast<int>(Ask(Tabs(), TCM_GETCURSEL, 0, 0, L"asking " + Name() + L" for its page"));
}

bool RemoteSheet::ShowPage(int index)
{
    const std::vector<std::wstring> titles = PageTitles();
    // With 3 titles, indexes 0 to 2 pass; 3 throws "has no page 3; it has 3".
    if (index < 0 || static_cast<size_t>(index) >= titles.size()) {
        throw Failure(Name() + L" has no page " + std::to_wstring(index) + L"; it has " +
                      std::to_wstring(titles.size()));
    }
    // A disabled frame has a window of its own open over it, and the message names that popup.
    if (!IsWindowEnabled(m_window)) {
        throw Failure(L"showing page " + std::to_wstring(index) + L" of " + Name() + L": the sheet is disabled (a "
                      L"window of its own is open on it: " + Describe(GetLastActivePopup(m_window)) + L")");
    }
    Deliver(m_window, PSM_SETCURSEL, index, 0, L"showing page " + std::to_wstring(index) + L" of " + Name());
    // If the page shown kept the user, the tab selection stays where it was and this answers
    // false.
    return CurrentIndex() == index;
}

bool RemoteSheet::ShowPage(const std::wstring& title)
{
    const std::vector<std::wstring> titles = PageTitles();
    auto found = std::find(titles.begin(), titles.end(), title);
    if (found == titles.end()) {
        std::wstring all;
        // Titles General and Advanced give ["General", "Advanced"] in the message.
        for (const std::wstring& t : titles) all += (all.empty() ? L"\"" : L", \"") + t + L"\"";
        throw Failure(Name() + L" has no page \"" + title + L"\"; it has [" + all + L"]");
    }
    // With duplicate titles, the first one wins.
    return ShowPage(static_cast<int>(found - titles.begin()));
}

RemoteDialog RemoteSheet::WaitForPage(UINT templateId, DWORD timeoutMs) const
{
    HWND shown = nullptr;
    const bool found = WaitUntil(
        [&] {
            DWORD_PTR page = 0;
            if (!IsOpen() ||
                !SendMessageTimeoutW(m_window, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_NORMAL, 1000, &page)) {
                return false;
            }
            shown = reinterpret_cast<HWND>(page);
            return shown && reinterpret_cast<UINT_PTR>(GetPropW(shown, kDialogTemplateProperty)) == templateId;
        },
        timeoutMs);
    if (found) return RemoteDialog(shown);
    // shown keeps the last page the predicate saw, so the failure tells what stood instead.
    std::wstring now = !IsOpen() ? L"the sheet has closed" : shown ? L"it shows " + Describe(shown) : L"it shows none";
    throw Failure(Name() + L" did not show page " + std::to_wstring(templateId) + L" within " +
                  std::to_wstring(timeoutMs) + L" ms; " + now);
}

}  // namespace GuiDriver
