/*
 * Storage for EngineTest's suite-wide plug-in and Winsock pointers.
 */
#include "EngineTestSupport.h"

CPluginManagerSet* EngineTest::s_plugins = nullptr;
WinsockInit* EngineTest::s_winsock = nullptr;
