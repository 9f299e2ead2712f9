#pragma once
// The listening side of both services: a TCP port, an accept thread, and one thread per connection that runs one
// exchange and closes the connection. The agent and the relay derive from it and say what an exchange is.

#include <winsock2.h>

#include "base/CriticalSection.h"
#include "base/ScopedHandle.h"
#include "base/ScopedSocket.h"
#include "protocol/AgentChannel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// One accepted connection as its exchange sees it.
struct ServedConnection {
    SOCKET socket = INVALID_SOCKET;
    // Set when the service stops, and when the server closes this connection to make room for a new one before the
    // peer proved itself; the server then also shuts the socket down and cancels its transfer, so that every wait of
    // the exchange ends at once. The exchange reads it to tell such an end from a failure of the peer.
    const std::atomic<bool>* stopped = nullptr;
    DWORD timeoutMs = 0;             // bounds each receive after the first packet, and each send
    DWORD firstPacketTimeoutMs = 0;  // bounds the first packet, which a genuine client sends at once
    SocketTimeouts socketTimeouts;   // what the socket has already (from the listener)
    HANDLE receiveEvent = nullptr;   // lent to the exchange's receives for the life of the connection; may be null
    // Tells the server that the peer proved itself; from then on the connection is never closed to make room.
    std::function<void()> authenticated;
};

// One exchange on an accepted connection. Shared by every connection thread, which may outlive the server object.
class IConnectionHandler {
public:
    virtual ~IConnectionHandler() = default;
    // A negative result is logged.
    virtual HRESULT ServeConnection(const ServedConnection& connection) = 0;
};

struct TcpServerEndpoint {
    USHORT port = 0;            // 0 lets the system choose (tests)
    std::wstring bindAddress;   // dotted IPv4 text; empty: any address
};

// Bounds that keep idle or hostile peers from exhausting the service.
struct TcpServerLimits {
    DWORD receiveTimeoutMs = 30000;   // genuine clients send each packet at once
    DWORD firstPacketTimeoutMs = 5000; // ... and the first one right after connecting
    // Connections at once. When they are all taken, the one that has waited longest without its peer proving itself
    // is closed to make room; when every peer has proved itself, the new connection is closed at once.
    LONG maxConnections = 256;
    // Pause after an accept or a thread start failed for want of sockets, handles or memory. An accept that fails
    // only because its one connection is gone (the peer reset it in the backlog) is no such failure: no pause.
    DWORD acceptRetryDelayMs = 200;
    DWORD clientWaitMs = 5000;        // how long a stop waits for running connections
    DWORD acceptWaitMs = 10000;       // how long a stop waits for the accept thread
};

// The texts that differ between the services.
struct TcpServerProfile {
    const wchar_t* startedFormat;     // message 1, with the port as %d
    const wchar_t* stoppedText;       // message 2
    int threadFailureLevel;           // level of message 2005
};

// Lets tests make the server's next accepts or connection-thread starts fail, as exhausted sockets, handles or memory
// would, or as a connection gone from the backlog would; none of that can be provoked reliably from outside. And lets
// them hold the accepts, so that connections wait in the backlog for as long as a test needs.
class TcpServerFaultInjector {
public:
    // The next `count` accepts fail with this Winsock or Win32 error, each without taking a connection.
    static void FailAccepts(unsigned count, int error = WSAENOBUFS);
    static void FailThreadStarts(unsigned count);
    // The next accept of a server waits until `release` is set (or the server stops); `held` is set when it waits.
    // Both events must outlive the hold.
    static void HoldAccepts(HANDLE held, HANDLE release);
    static void Clear();

    // Called by the server before each accept and each thread start: true when this one is to fail.
    static bool TakeAcceptFailure(int& error);
    static bool TakeThreadStartFailure();
    // Called by the server before each accept.
    static void WaitWhileHeld(HANDLE stopEvent);
};

// What the accept thread of one run did about failed accepts and thread starts.
struct TcpServerAcceptCounts {
    unsigned long dropped = 0;  // connections gone before they could be taken (reset by their peers in the backlog)
    unsigned long pauses = 0;   // pauses after failures for want of sockets, handles or memory
};

// The stop of one run of the server, shared with its accept thread.
struct TcpServerStop {
    std::atomic<bool> requested{false};
    ScopedHandle event;  // set with the flag: cuts the accept thread's pauses after failures short
};

// The counts of one run, kept by its accept thread and read by the server, also after the run.
struct TcpServerAcceptTally {
    std::atomic<unsigned long> dropped{0};
    std::atomic<unsigned long> pauses{0};
};

class CTcpServiceServer {
public:
    virtual ~CTcpServiceServer();
    CTcpServiceServer(const CTcpServiceServer&) = delete;
    CTcpServiceServer& operator=(const CTcpServiceServer&) = delete;

    // Opens the port and starts the accept thread. E_FAIL when the server runs already.
    HRESULT Start();
    // Ends the accept thread and waits a bounded time for running connections. Does nothing when stopped.
    HRESULT Stop();
    bool IsRunning();
    // The port of the listening socket while running (the chosen one when the settings said 0).
    USHORT ListeningPort();
    // Applies from the next start.
    void SetLimits(const TcpServerLimits& limits);
    // Of the present run, or of the last one once stopped.
    TcpServerAcceptCounts AcceptCounts();

protected:
    explicit CTcpServiceServer(const TcpServerProfile& profile);
    // What this start listens on and how it serves a connection; read from the settings at every start.
    virtual HRESULT PrepareStart(TcpServerEndpoint& endpoint, std::shared_ptr<IConnectionHandler>& handler) = 0;

private:
    CriticalSection m_lock;
    TcpServerProfile m_profile;
    TcpServerLimits m_limits;
    bool m_running = false;
    USHORT m_port = 0;
    std::shared_ptr<TcpServerStop> m_stop;
    std::shared_ptr<TcpServerAcceptTally> m_tally;
    ScopedSocket m_listener;
    ScopedHandle m_acceptThread;
};
