#pragma once
#include <windows.h>

#include <string>

// The settings pages' rules that need no window.

// General page: the connection string is edited only for a database, and can be tested only once it is given.
struct GeneralPageEnabling {
    bool connectionString = false;
    bool testButton = false;
    bool operator==(const GeneralPageEnabling&) const = default;
};
GeneralPageEnabling GetGeneralPageEnabling(bool databaseChosen, const std::wstring& connectionString);

// Detail page: the refresh interval is shown in whole seconds and kept in milliseconds; off (0) unless its box is
// checked.
long long AutoRefreshSeconds(DWORD milliseconds);
DWORD AutoRefreshMilliseconds(bool checked, long long seconds);
