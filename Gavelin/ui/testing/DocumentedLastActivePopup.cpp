/*
 * Installs AnswerAsDocumented through the seam at construction, keeps the function it replaced and
 * puts that back on destruction.
 */
#include "DocumentedLastActivePopup.h"

namespace {

HWND WINAPI AnswerAsDocumented(HWND window)
{
    if (GetAncestor(window, GA_ROOT) != window || GetWindow(window, GW_OWNER)) return window;
    return GetLastActivePopup(window);
}

}  // namespace

DocumentedLastActivePopup::DocumentedLastActivePopup() : m_previous(SetLastActivePopupFunction(AnswerAsDocumented)) {}

DocumentedLastActivePopup::~DocumentedLastActivePopup()
{
    SetLastActivePopupFunction(m_previous);
}
