#pragma once
#include <windows.h>

#include <functional>
#include <vector>

// Looks at a message before it is translated and dispatched; TRUE eats it (the splash window's filter, the frame's
// accelerators, a modeless dialog's keyboard handling).
class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    virtual bool PreTranslateMessage(MSG& message) = 0;
};

// Runs once each time the queue has emptied (update-UI of bars and panes, the folder bar's close box).
class CIdleHandler {
public:
    virtual ~CIdleHandler() = default;
    virtual void OnIdle() = 0;
};

// The thread's message loop. The application's loop and every modal loop (modal dialogs) pump through the same
// filters and idle handlers, so a modal dialog keeps the splash filter and the bars' updates working.
class CMessageLoop {
public:
    void AddFilter(CMessageFilter* filter);
    void RemoveFilter(CMessageFilter* filter);
    void AddIdleHandler(CIdleHandler* handler);
    void RemoveIdleHandler(CIdleHandler* handler);

    // Until WM_QUIT; answers its exit code.
    int Run();
    // Until done() is TRUE after a message; FALSE when WM_QUIT arrived first (it is posted again for the outer loop).
    bool RunUntil(const std::function<bool()>& done);

    bool PreTranslate(MSG& message);
    void Idle();

    // The loop of the calling thread, created on first use.
    static CMessageLoop& ForThread();

private:
    std::vector<CMessageFilter*> m_filters;
    std::vector<CIdleHandler*> m_idleHandlers;
};
