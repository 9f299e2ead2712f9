#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstddef>

// MAC address of a host by a NetBIOS node status query (NBSTAT) over UDP to port 137.

constexpr size_t kNodeStatusRequestSize = 50;

// Asks the host at the address (host order) and waits up to 5 seconds. Only a reply from that address that carries the
// query's transaction id counts; other datagrams are ignored while the time lasts. S_OK and the unit id of the one
// answer in mac; E_FAIL for a reply without an adapter address (or an all-zero one); the time-out gives
// HRESULT_FROM_WIN32(WSAETIMEDOUT), other socket errors their own HRESULT. mac changes only on S_OK.
// Winsock must be started by the caller.
HRESULT QueryNodeStatusMac(DWORD address, BYTE mac[6]);

// The 50-byte request for the wildcard name "*".
void BuildNodeStatusRequest(WORD transactionId, BYTE request[kNodeStatusRequestSize]);

// Whether a datagram answers the query: sent from the queried address (host order) and carrying its transaction id.
bool IsReplyToQuery(const sockaddr_in& from, DWORD address, const BYTE* reply, size_t size, WORD transactionId);

// Reads a reply (its transaction id and sender already checked): S_OK and the MAC when it is a well-formed NBSTAT
// answer with a non-zero unit id; E_FAIL otherwise. Reads nothing outside the size bytes; mac changes only on S_OK.
HRESULT ParseNodeStatusReply(const BYTE* reply, size_t size, BYTE mac[6]);
