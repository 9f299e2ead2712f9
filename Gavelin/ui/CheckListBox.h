#pragma once
#include "Window.h"

#include <vector>

// The notification a check list box sends its parent (WM_COMMAND) when the user changes a check.
enum : UINT { CLBN_CHKCHANGE = 40 };

// A list box with a check box per item, on an owner-drawn list box of a dialog template (LBS_OWNERDRAWFIXED |
// LBS_HASSTRINGS). It draws and measures its items itself through reflection.
class CCheckListBox : public CWindow {
public:
    // threeState: a click cycles unchecked, checked, indeterminate. toggleOnItemClick: a click anywhere on an item
    // toggles it, not only on its box.
    bool Attach(HWND listBox, bool threeState, bool toggleOnItemClick, int itemHeight);

    // 0 unchecked, 1 checked, 2 indeterminate; -1 for an index that is no item.
    int GetCheck(int index) const;
    void SetCheck(int index, int check);
    bool IsEnabled(int index) const;
    void Enable(int index, bool enabled);

    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct ItemState {
        int check = 0;
        bool enabled = true;
    };
    void Toggle(int index);
    void DrawItem(const DRAWITEMSTRUCT& item);
    RECT CheckBoxRect(const RECT& itemRect) const;

    std::vector<ItemState> m_items;
    bool m_threeState = false;
    bool m_toggleOnItemClick = false;
    int m_itemHeight = 16;
};
