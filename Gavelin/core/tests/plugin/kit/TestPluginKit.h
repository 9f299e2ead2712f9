#pragma once
// The test plug-in kit: fixture DLLs of the three plug-in families, all built from TestPlugin.cpp, for tests of
// anything that hosts plug-ins (plug-in managers, the action executer and manager, the console, the dialogs). They
// are test fixtures only and never installed with the product. TestPluginKit.cmake builds them; TestPluginLog.h reads
// what they recorded.
//
// What each operation export does is set per call by its option string (names below; numbers decimal or 0x-hex):
//   RESULT=<hresult>           what every operation answers (default 0)
//   <ExportName>.RESULT=<hr>   the same for one export only, e.g. GVMShutdownW.RESULT=0x80070005
//   DELAY=<ms>                 sleep before answering (at most 60000)
//   WAITCANCEL=1               wait for the request's cancel event instead (DELAY bounds the wait, default 30000);
//                              when it is signalled the answer is CANCELRESULT (default 0x800704C7)
//   RENDEZVOUS=<n>             wait (at most 10 s) until n calls of this DLL with RENDEZVOUS have arrived, so that
//                              all n were running at once (arrivals are counted in batches of n)
//   OUTPUT=<text>              power modules: returned in ModuleRequest::OutputText (allocated by the DLL, released by
//                              GVMFreeStringW); without OUTPUT nothing is returned
//   STATE=<n>                  controllers: the VmState that VMCGetStateW writes (default 5, running)
//   THROW=1                    the operation throws std::bad_alloc inside the DLL (the frame answers E_OUTOFMEMORY)
// A null target (or state pointer) answers E_INVALIDARG, as the delivered plug-ins do.
//
// The setup dialog (dialog 101, 9 or 102 by family) is skipped for SETUP=UNTERMINATED: the export fills the whole
// buffer without a terminator and answers 1. Otherwise it shows TEXT in edit 1001 and FLAG in check box 1002. On OK it
// renders the options it was given with TEXT and FLAG read back and CONFIRMED counted up. DIALOG=OK|CANCEL|THROW
// closes it by itself right after it opens (DIALOGTEXT=<text> is typed into the edit first); without DIALOG it waits
// for whoever drives it (close it from another thread: tests must never leave a modal dialog to a user).
//
// Message texts: 0xA0044001 (short) and 0xA0044002 (28 characters and CR LF) from the message table of the MPS and VMC
// DLLs; 0x8007F231 (30 characters) and 0x8007F232 (1100 characters) from the string table of the GVM DLLs; 0xA0044003
// (1100 characters) in the message table. 0xA0044FFF makes any of them misbehave: it fills *size characters without a
// terminator and answers TRUE.
//
// Every call, and every load and unload of a kit DLL, is appended as one line to the file named by the environment
// variable GAVELIN_TEST_PLUGIN_LOG (nothing is recorded while it is unset). A line is an option string with the
// fields: EVENT (load, unload, call, free), FILE (the DLL's file name), ID (its PluginId), EXPORT, THREAD, OPTIONS,
// TARGET and REQUEST (the raw bytes of the records, hex), HOSTNAME, INPUT, CANCELSET (1 when the cancel event was
// already signalled at entry), INFLIGHT (calls of this DLL running at entry, this one included), TICK (GetTickCount
// at entry), REACHED (1 when the rendezvous was met), CCH (setup dialog buffer size), RESULT (0x-hex). Absent
// pointers leave their field out.

#include "TestPluginResource.h"

#include <windows.h>

constexpr const wchar_t* kTestPluginLogVariable = L"GAVELIN_TEST_PLUGIN_LOG";
// While this environment variable of the host process names a kit DLL's file (e.g. "Kit.dll"), that DLL's
// information export answers E_FAIL: a plug-in that loaded can stop answering later.
constexpr const wchar_t* kTestPluginInfoFailVariable = L"GAVELIN_TEST_PLUGIN_INFO_FAIL";

// Message codes the kit explains.
constexpr DWORD kTestPluginShortMessage = 0xA0044001;
constexpr DWORD kTestPluginMessage30 = 0xA0044002;
constexpr DWORD kTestPluginMessage1100 = 0xA0044003;
constexpr DWORD kTestPluginMisbehavingMessage = 0xA0044FFF;
constexpr DWORD kTestPluginStringMessage30 = 0x8007F231;
constexpr DWORD kTestPluginStringMessage1100 = 0x8007F232;

// Default answer of a call whose cancel event was signalled while it waited.
constexpr HRESULT kTestPluginCancelResult = HRESULT_FROM_WIN32(ERROR_CANCELLED);

