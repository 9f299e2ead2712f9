#include "GavelinViewSite.h"

#include "ui/Window.h"

UINT_PTR CGavelinViewSite::Delay(CWindow& window, DWORD milliseconds, std::function<void()> then)
{
    auto next = std::make_shared<std::function<void()>>(std::move(then));
    UINT_PTR id = window.After(milliseconds, [next] { (*next)(); });
    // Without a timer the work goes on at once rather than never.
    if (!id) (*next)();
    return id;
}
