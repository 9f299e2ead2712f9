#pragma once
#include "CmdUI.h"

// The data a frame's views show; third on the command route, after the frame and the active view.
class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
};
