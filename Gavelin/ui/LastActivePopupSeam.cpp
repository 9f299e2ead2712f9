/*
 * Routes GetLastActivePopup through a replaceable function pointer; a null pointer means the
 * platform call itself.
 */
#include "LastActivePopupSeam.h"

namespace {

LastActivePopupFunction g_function = nullptr;

}  // namespace

HWND LastActivePopup(HWND window)
{
    return g_function ? g_function(window) : GetLastActivePopup(window);
}

LastActivePopupFunction SetLastActivePopupFunction(LastActivePopupFunction function)
{
    // Answers the old pointer so a caller can put it back.
    LastActivePopupFunction previous = g_function;
    g_function = function;
    return previous;
}
