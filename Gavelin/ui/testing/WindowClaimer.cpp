/*
 * Installs a CBT hook on the current thread that subclasses each new window with a fresh CWindow
 * the moment it exists. It records the handle in claimed and keeps the CWindow in m_claims until
 * destruction.
 */
#include "WindowClaimer.h"

namespace {

// Holds one claimer per thread; a newer one replaces the pointer.
thread_local WindowClaimer* t_claimer = nullptr;

}  // namespace

WindowClaimer::WindowClaimer()
{
    t_claimer = this;
    m_hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

WindowClaimer::~WindowClaimer()
{
    if (m_hook) UnhookWindowsHookEx(m_hook);
    t_claimer = nullptr;
    // A claimed window still alive gets its own procedure back here.
    m_claims.clear();
}

LRESULT CALLBACK WindowClaimer::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_claimer) {
        auto window = reinterpret_cast<HWND>(wParam);
        auto claim = std::make_unique<CWindow>();
        if (claim->SubclassControl(window)) {
            t_claimer->claimed.push_back(window);
            t_claimer->m_claims.push_back(std::move(claim));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
