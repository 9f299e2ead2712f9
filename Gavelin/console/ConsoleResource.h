#pragma once
// Resource ids of GavelinConsole.exe.

#define IDS_CONSOLE_USAGE 104
#define IDS_CONSOLE_LOG_LINES_UNWRITTEN 105
#define IDS_CONSOLE_TIME_FORMAT 2038
