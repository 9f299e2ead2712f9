#pragma once
#include "RemoteDialog.h"

namespace GuiDriver {

// A message box of another program: its text, its buttons (IDOK, IDCANCEL, IDYES, IDNO, ...) and the answer a
// user gives by pressing one.
class RemoteMessageBox : public RemoteDialog {
public:
    explicit RemoteMessageBox(HWND window);

    // The message (the box's text statics, the icon left out).
    std::wstring Message() const;
    // The ids of the buttons it shows, in the order they stand.
    std::vector<int> Buttons() const;
    // Presses a button; the box ends with that button's id as its answer.
    void Press(int button) { Click(button); }
};

}  // namespace GuiDriver
