#pragma once
#include "HexEdit.h"
#include "MacAddressRules.h"

#include "ui/ScopedGdi.h"
#include "ui/Window.h"

#include <string>

// MAC address input: a bordered edit of a dialog template, taken over, shows six two-digit hexadecimal boxes
// (CHexEdit, ids 1 to 6) separated by colons, in its parent's font.
class CMacAddressCtrl : public CWindow {
public:
    ~CMacAddressCtrl() override;

    // Takes over the dialog's edit and creates the boxes.
    bool Attach(HWND edit);

    // Each box gets "%02X" of its byte.
    void SetAddress(const BYTE address[6]);
    // Each box's byte (ParseHexBox); a null output does nothing.
    void GetAddress(BYTE address[6]) const;
    // Whether every box is empty.
    bool IsBlank() const;
    // None, all or some of the boxes filled.
    MacEntry GetEntry() const;
    // Where a partial address is refused: the focus goes to its first empty box.
    void FocusFirstEmptyBox();
    // Empties every box.
    void Clear();
    // A box's text changed: the parent hears EN_CHANGE of the control, as from the edit it took over.
    void NotifyChange();

    const MacBoxLayout& GetLayout() const { return m_layout; }
    HWND GetBox(int index) const { return m_boxes[index].m_hWnd; }
    // The box (1 to 6) the control last handed the focus to, 0 before the first; whether the window really has the
    // focus is the system's to say, which tests on a shared display cannot rely on.
    int GetLastFocusedBox() const { return m_lastFocusedBox; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void FocusBox(int id);
    void ReadBoxes(std::wstring (&boxes)[6]) const;

    CHexEdit m_boxes[6];
    ScopedFont m_font;
    MacBoxLayout m_layout;
    int m_lastFocusedBox = 0;
};
