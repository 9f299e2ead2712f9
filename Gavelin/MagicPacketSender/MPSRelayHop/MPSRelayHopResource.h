#pragma once
// Resource ids of MPSRelayHop.dll besides the frame's (PluginResource.h).

#define IDS_RELAYHOP_PORT_RANGE 1005

#define IDD_RELAYHOP_SETUP 101
#define IDC_RELAYHOP_HOSTNAME 1001
#define IDC_RELAYHOP_PORT 1002
