#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The rules of the host property sheet that need no window.

// The pages of the sheet.
enum class HostPage { General, MultipleGeneral, Option, Group, ExternalProgram, Asset };

// The pages, in order, for a sheet on that many hosts: the general page of one host or of several, the options, the
// groups, a single host's external programs, the asset information.
std::vector<HostPage> HostSheetPages(size_t hostCount);

// The MAC address queries of the general page, as a table so that tests choose each outcome: the platform's have
// no answer here (ARP and the NetBIOS adapter call), and the node-status query needs a host that answers.
struct MacQueryTable {
    BOOL (*Arp)(DWORD address, BYTE mac[6]);
    HRESULT (*NodeStatus)(DWORD address, BYTE mac[6]);
    BOOL (*NetbiosAdapter)(const wchar_t* hostName, BYTE mac[6]);
    // Whether the system is Windows 6 or later, where the NetBIOS adapter call cannot reach another host.
    BOOL (*IsVistaOrLater)();
};
// The platform's queries, unless a test has put its own table in place (null puts the platform's back).
const MacQueryTable& GetMacQueries();
void SetMacQueriesForTest(const MacQueryTable* table);

// The MAC address of a host: with a complete address ARP, then the node-status query; then, only before Windows 6
// and with a host name, the NetBIOS adapter call. mac changes only on TRUE.
bool FindHostMac(const MacQueryTable& queries, bool haveAddress, DWORD address, const std::wstring& hostName,
                 BYTE mac[6]);

// How a MAC lookup that may be stopped ended.
enum class MacLookup { Found, NotFound, Stopped };
// FindHostMac for a lookup that may be given up between queries (each can block for seconds): stop is asked before
// every query, and a true answer ends the lookup as Stopped without querying further.
MacLookup FindHostMacUnless(const MacQueryTable& queries, bool haveAddress, DWORD address,
                            const std::wstring& hostName, BYTE mac[6], const std::function<bool()>& stop);

// How many of the hosts have a flag: none (0, clear), all (1, checked) or some (2, indeterminate). No host counts as
// none.
int CheckStateOf(size_t withFlag, size_t hosts);
// A check written into a flag: 0 or 1 replaces it, the indeterminate state keeps it.
DWORD ApplyCheckState(int check, DWORD current);
// A group check written into a GroupFlag: 0 clears the bit, 1 sets it, the indeterminate state keeps it.
DWORD ApplyGroupCheck(int check, DWORD bit, DWORD groupFlag);

// The index the power-check list shows for a host's method: 0 to 3, anything else as 0.
int PowerCheckMethodIndex(DWORD method);
// The index the power-on list shows: 1 for the controller, 0 for anything else.
int PowerOnMethodIndex(DWORD method);
