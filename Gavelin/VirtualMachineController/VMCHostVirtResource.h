#pragma once
// Resource ids of VMCHostVirt.dll besides the frame's (PluginFrame/PluginResource.h).

#define IDD_VMCHOSTVIRT_SETUP 9
#define IDC_VMCHOSTVIRT_TEST 1001
#define IDC_VMCHOSTVIRT_UID 1004
#define IDC_VMCHOSTVIRT_PWD 1005
#define IDC_VMCHOSTVIRT_SERVER 1008
#define IDC_VMCHOSTVIRT_VMNAME 1009

// "接続テストに失敗しました。 (0x%X)": the connection test's text for a code without any message.
#define IDS_VMCHOSTVIRT_TEST_FAILED 2000
