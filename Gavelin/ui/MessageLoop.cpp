/*
 * Runs a thread's message loop with two lists of raw pointers: filters that may consume a message
 * before translation and dispatch, and idle handlers called when the queue is empty. Run loops
 * until WM_QUIT. RunUntil pumps until a condition holds and hands a quit on to the enclosing loop.
 * The loop owns nothing, so each filter or handler has to be removed before it is destroyed.
 */
#include "MessageLoop.h"

#include <algorithm>

void CMessageLoop::AddFilter(CMessageFilter* filter)
{
    m_filters.push_back(filter);
}

void CMessageLoop::RemoveFilter(CMessageFilter* filter)
{
    // Every copy of the pointer is removed, since AddFilter accepts duplicates.
    m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), filter), m_filters.end());
}

void CMessageLoop::AddIdleHandler(CIdleHandler* handler)
{
    m_idleHandlers.push_back(handler);
}

void CMessageLoop::RemoveIdleHandler(CIdleHandler* handler)
{
    m_idleHandlers.erase(std::remove(m_idleHandlers.begin(), m_idleHandlers.end(), handler), m_idleHandlers.end());
}

bool CMessageLoop::PreTranslate(MSG& message)
{
    // Newest first: a modeless dialog added after the frame sees its keys before the frame's accelerators. A filter
    // may remove itself while it runs, so walk a copy.
    std::vector<CMessageFilter*> filters(m_filters.rbegin(), m_filters.rend());
    for (CMessageFilter* filter : filters) {
        if (filter->PreTranslateMessage(message)) return true;
    }
    return false;
}

void CMessageLoop::Idle()
{
    // The loop walks a copy, so a handler may remove itself while it runs.
    std::vector<CIdleHandler*> handlers(m_idleHandlers);
    for (CIdleHandler* handler : handlers) handler->OnIdle();
}

int CMessageLoop::Run()
{
    MSG message = {};
    for (;;) {
        // Idle handlers run each time the queue is found empty, before GetMessage blocks.
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) Idle();
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // 0 means WM_QUIT, whose wParam carries the exit code.
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return -1;
        if (PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool CMessageLoop::RunUntil(const std::function<bool()>& done)
{
    MSG message = {};
    while (!done()) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            Idle();
            // An idle handler may have met the condition, so it is checked again rather than
            // blocking in GetMessage.
            if (done()) break;
        }
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // Reposting the quit lets the enclosing loop see it too and end.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (got == -1) return false;
        if (PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

CMessageLoop& CMessageLoop::ForThread()
{
    // Being thread_local, there is one loop per thread.
    thread_local CMessageLoop loop;
    return loop;
}
