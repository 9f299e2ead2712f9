#pragma once
// Resource ids that the frame reads from every plug-in DLL. Included by the plug-ins' C++ code and resource scripts.

// The four texts of the information record (cut to 64, 128, 64 and 512 characters).
#define IDS_PLUGIN_FILENAME 1001
#define IDS_PLUGIN_COPYRIGHT 1002
#define IDS_PLUGIN_DISPLAYNAME 1003
#define IDS_PLUGIN_DESCRIPTION 1004
