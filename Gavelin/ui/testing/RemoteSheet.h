#pragma once
#include "RemoteDialog.h"

namespace GuiDriver {

// A property sheet or wizard of another program. Its own buttons are controls of the sheet's frame; its pages are
// dialogs of their own (Page), each marked with its template id.
class RemoteSheet : public RemoteDialog {
public:
    // The sheet's buttons, as the common controls number them.
    static constexpr int kApplyButton = 0x3021;
    static constexpr int kBackButton = 0x3023;
    static constexpr int kNextButton = 0x3024;
    static constexpr int kFinishButton = 0x3025;

    explicit RemoteSheet(HWND window);

    // The string id of the sheet's caption, as our sheet layer marked the window; 0 for a sheet that is none of ours.
    UINT CaptionId() const;
    // The page shown now.
    RemoteDialog Page() const;
    // The titles of the pages, in order (the tabs of a property sheet; a wizard keeps them too, unseen).
    std::vector<std::wstring> PageTitles() const;
    // Brings a page to the front as a click on its tab does. False when the page shown kept the user (its check
    // failed: it may have opened a message box); throws when there is no such page.
    bool ShowPage(int index);
    bool ShowPage(const std::wstring& title);
    // Waits until the page of that template is shown (a wizard that moves on by itself); answers it.
    RemoteDialog WaitForPage(UINT templateId, DWORD timeoutMs = kDefaultWaitMs) const;

    // The buttons, clicked as a user does; each must be shown and enabled.
    void Ok() { Click(IDOK); }
    void Cancel() { Click(IDCANCEL); }
    void Apply() { Click(kApplyButton); }
    void Back() { Click(kBackButton); }
    void Next() { Click(kNextButton); }
    void Finish() { Click(kFinishButton); }

private:
    HWND Tabs() const;
    int CurrentIndex() const;
};

}  // namespace GuiDriver
