#pragma once
#include "ui/View.h"

// The view of tree nodes without content of their own: one centred line saying there is nothing to show.
class CEmptyView : public CView {
protected:
    void OnDraw(HDC dc) override;
};
