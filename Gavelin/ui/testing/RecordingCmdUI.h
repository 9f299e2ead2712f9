#pragma once
#include "ui/CmdUI.h"

#include <string>

// A user-interface element that keeps what update-UI told it: -1 where it was told nothing.
class RecordingCmdUI : public CCmdUI {
public:
    using CCmdUI::CCmdUI;
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        enabled = on;
    }
    void SetCheck(int check) override { checked = check; }
    void SetRadio(bool on) override { radio = on; }
    void SetText(const std::wstring& value) override { text = value; }

    int enabled = -1;
    int checked = -1;
    int radio = -1;
    std::wstring text;
};
