#pragma once
#include "ControlBar.h"

#include <vector>

// A toolbar on comctl32's control, its buttons updated through the frame's command route while idle.
class CToolBar : public CControlBar {
public:
    bool Create(HWND parent, DWORD style, UINT id);
    // Buttons by command id, 0 for a separator, with images taken in order from the image list, or the image of
    // each command from images (separators included, their entries unused).
    void SetButtons(const std::vector<UINT>& commands, const std::vector<int>& images = {}, BYTE extraStyle = 0);
    void OnUpdateCmdUI(const CommandRoute& route) override;
    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
};
