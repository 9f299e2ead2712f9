#pragma once
#include "ui/Window.h"

// One box of the MAC address control: an edit that takes two hexadecimal digits and hands the focus to its neighbours
// (WM_HEXEDIT_PREV and WM_HEXEDIT_NEXT, posted to its parent) as the caret leaves it; the control hears of each change.
class CHexEdit : public CWindow {
public:
    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int Caret() const;
    int Length() const;
    void PostMove(int move, WPARAM wParam);
    void OnPaste();
};
