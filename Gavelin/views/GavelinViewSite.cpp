/*
 * Two default services of the site: reading the action log with the folder and record limit from
 * GetConfig, and deferring work to a window's one-shot timer.
 */
#include "GavelinViewSite.h"

#include "ui/Window.h"

#include "config/AppConfig.h"
#include "engine/ActionManagerFileLogReader.h"

HRESULT CGavelinViewSite::ReadActionLog(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter)
{
    const CAppConfig& config = GetConfig();
    CActionManagerFileLogReader reader(config.LogOutputFolder.c_str());
    return reader.Read(records, filter, config.ActionLogMaxViewItems);
}

UINT_PTR CGavelinViewSite::Delay(CWindow& window, DWORD milliseconds, std::function<void()> then)
{
    // Shared so that the timer's callback and the immediate call below reach one stored piece of
    // work.
    auto next = std::make_shared<std::function<void()>>(std::move(then));
    UINT_PTR id = window.After(milliseconds, [next] { (*next)(); });
    // Without a timer the work goes on at once rather than never.
    if (!id) (*next)();
    return id;
}
