#pragma once
// Resource ids of MPSDirectHop.dll besides the frame's (PluginResource.h).

#define IDS_DIRECTHOP_PORT_RANGE 1005

#define IDD_DIRECTHOP_SETUP 101
#define IDC_DIRECTHOP_PORT 1002
