#pragma once
#include "ui/LastActivePopupSeam.h"

// While it lives, the window layer's GetLastActivePopup answers only as the platform documents: a child or an owned
// window answers itself, and only an unowned top-level window its last active popup. Wine answers an owned window with
// the popup last active over it too, so rules that relied on that passed under Wine and failed on Windows.
class DocumentedLastActivePopup {
public:
    DocumentedLastActivePopup();
    ~DocumentedLastActivePopup();
    DocumentedLastActivePopup(const DocumentedLastActivePopup&) = delete;
    DocumentedLastActivePopup& operator=(const DocumentedLastActivePopup&) = delete;

private:
    LastActivePopupFunction m_previous;
};
