/*
 * Routes message boxes through a replaceable handler; an empty handler falls through to
 * MessageBoxW.
 */
#include "MessageBoxSeam.h"

namespace {

MessageBoxHandler& Handler()
{
    // It is built on first use, so it exists even during another file's static initialisation.
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT type)
{
    if (Handler()) return Handler()(owner, text, title, type);
    return MessageBoxW(owner, text.c_str(), title.c_str(), type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}
