#pragma once
#include <windows.h>

#include "ui/Window.h"

#include <memory>
#include <vector>

// While it lives, every window created on this thread is claimed by an object of its own the moment it exists, so that
// taking it over (CWindow::SubclassControl) fails: the fault a "create, then subclass" sequence must clean up after.
class WindowClaimer {
public:
    WindowClaimer();
    ~WindowClaimer();
    WindowClaimer(const WindowClaimer&) = delete;
    WindowClaimer& operator=(const WindowClaimer&) = delete;

    // The windows claimed, in the order they were created.
    std::vector<HWND> claimed;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    HHOOK m_hook = nullptr;
    std::vector<std::unique_ptr<CWindow>> m_claims;
};
