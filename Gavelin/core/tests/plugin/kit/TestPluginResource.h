#pragma once
// Resource ids of the kit fixture DLLs, shared by their code and their resource scripts.

// Kit-only strings of each fixture DLL, set by gavelin_add_test_plugin(): its PluginId, the result its information
// export is made to answer (empty: the frame's own), and its deliberate faults ("UNTERMINATED").
#define IDS_TEST_PLUGIN_ID 1100
#define IDS_TEST_PLUGIN_INFO_RESULT 1101
#define IDS_TEST_PLUGIN_FLAGS 1102

// Setup dialog controls.
#define IDC_TEST_PLUGIN_TEXT 1001
#define IDC_TEST_PLUGIN_FLAG 1002
