#pragma once
#include "dialogs/HostSheetRules.h"

// The MAC queries of the host sheet and the host import without any answer, on Windows 6 (so the NetBIOS adapter call
// is never tried). A test's table names these beside the one query it answers itself:
//     const MacQueryTable kQueries = {NoArp, AnswerOfTheTest, NoAdapter, OnWindows6};
namespace MacQueryStubs {

BOOL NoArp(DWORD address, BYTE mac[6]);
HRESULT NoNodeStatus(DWORD address, BYTE mac[6]);
BOOL NoAdapter(const wchar_t* hostName, BYTE mac[6]);
BOOL OnWindows6();

}  // namespace MacQueryStubs
