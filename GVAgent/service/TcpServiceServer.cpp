#include "TcpServiceServer.h"

#include "ClientCount.h"
#include "ConnectionTable.h"
#include "ServiceLog.h"

#include "base/ScopedSocket.h"
#include "base/Thread.h"
#include "base/Text.h"

#include <atomic>
#include <process.h>
#include <ws2tcpip.h>

namespace {

// Connection threads do little besides waiting on the network; a small stack lets many of them exist in a 32-bit
// process.
constexpr unsigned kConnectionStackBytes = 256 * 1024;

std::atomic<unsigned> g_failAccepts{0};
std::atomic<int> g_acceptError{WSAENOBUFS};
std::atomic<unsigned> g_failThreadStarts{0};

// A hold armed by a test; the flag spares every accept the lock while none is.
struct AcceptHold {
    HANDLE held = nullptr;
    HANDLE release = nullptr;
};
std::atomic<bool> g_holdArmed{false};
CriticalSection g_holdLock;
AcceptHold g_hold;

bool TakeOne(std::atomic<unsigned>& counter)
{
    unsigned value = counter.load();
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
    }
    return value > 0;
}

struct AcceptContext {
    // Owned by the server: Stop closes it, which ends the blocked accept.
    SOCKET listener = INVALID_SOCKET;
    std::shared_ptr<TcpServerStop> stop;
    std::shared_ptr<TcpServerAcceptTally> tally;
    std::shared_ptr<IConnectionHandler> handler;
    TcpServerLimits limits;
    int threadFailureLevel = LOG_LEVEL_ERROR;
    std::shared_ptr<CClientCount> count;
    std::shared_ptr<CConnectionTable> connections;
    SocketTimeouts socketTimeouts;  // what every accepted socket has from the listener
};

struct ClientContext {
    ScopedSocket connection;
    std::shared_ptr<CClientCount> count;
    std::shared_ptr<CConnectionTable> connections;
    std::shared_ptr<ConnectionSlot> slot;
    std::shared_ptr<IConnectionHandler> handler;
    DWORD timeoutMs = 0;
    DWORD firstPacketTimeoutMs = 0;
    SocketTimeouts socketTimeouts;
};

std::wstring PeerText(const sockaddr_in& peer)
{
    wchar_t text[INET_ADDRSTRLEN] = {};
    InetNtopW(AF_INET, &peer.sin_addr, text, INET_ADDRSTRLEN);
    return text;
}

// A pause after a failure of the server itself (out of sockets, handles or memory), which gives the system a moment;
// a stop cuts it short. True when the server stops.
bool PauseUnlessStopped(AcceptContext& server)
{
    ++server.tally->pauses;
    const TcpServerStop& stop = *server.stop;
    return stop.requested || WaitForSingleObject(stop.event.Get(), server.limits.acceptRetryDelayMs) == WAIT_OBJECT_0;
}

unsigned __stdcall ClientThreadProc(void* parameter)
{
    std::unique_ptr<ClientContext> context(static_cast<ClientContext*>(parameter));
    if (!context || !context->count) return static_cast<unsigned>(E_POINTER);
    // The connection was counted before this thread started; the count goes down only when everything else of the
    // connection has been released.
    std::shared_ptr<CClientCount> count = context->count;
    HRESULT hr = S_OK;
    try {
        // The peer's address came with the accept.
        LogMessage(LOG_LEVEL_INFO, 3, L"Request Recieved from %ls.", context->slot->peer.c_str());
        ServedConnection served;
        served.socket = context->connection.Get();
        served.stopped = &context->slot->stopped;
        served.timeoutMs = context->timeoutMs;
        served.firstPacketTimeoutMs = context->firstPacketTimeoutMs;
        served.socketTimeouts = context->socketTimeouts;
        served.receiveEvent = context->slot->receiveEvent;
        ConnectionSlot* slot = context->slot.get();
        served.authenticated = [slot] { slot->authenticated = true; };
        HRESULT exchange = context->handler->ServeConnection(served);
        // A connection closed to make room was logged when it was closed.
        if (FAILED(exchange) && !slot->evicted) {
            LogMessage(LOG_LEVEL_ERROR, 2006, L"Error occurred while processing client request. (0x%08X)",
                       static_cast<unsigned>(exchange));
        }
        shutdown(context->connection.Get(), SD_BOTH);
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // Out of the table before the socket closes: the table may shut it down until then. The exchange has ended, and
    // with it every operation that waited on the slot's event: the table lends it to the next connection.
    context->connections->Remove(context->slot.get());
    context.reset();
    count->Decrement();
    return static_cast<unsigned>(hr);
}

// Hands one accepted connection to a thread of its own; false when no thread could be started.
bool StartClientThread(ScopedSocket connection, AcceptContext& server, const std::shared_ptr<ConnectionSlot>& slot)
{
    auto context = std::unique_ptr<ClientContext>(new (std::nothrow) ClientContext);
    if (!context) return false;
    context->connection = std::move(connection);
    context->count = server.count;
    context->connections = server.connections;
    context->slot = slot;
    context->handler = server.handler;
    context->timeoutMs = server.limits.receiveTimeoutMs;
    context->firstPacketTimeoutMs = server.limits.firstPacketTimeoutMs;
    context->socketTimeouts = server.socketTimeouts;
    if (TcpServerFaultInjector::TakeThreadStartFailure()) return false;
    // Connection threads are never joined: the client count tells when they have all ended.
    ScopedHandle thread;
    if (FAILED(StartThread(ClientThreadProc, context.get(), thread, kConnectionStackBytes))) return false;
    static_cast<void>(context.release());
    return true;
}

// The one connection this accept was to take is gone: its peer reset or aborted it while it waited in the backlog
// (Wine reports that as WSAENOTCONN, Windows as WSAECONNRESET, an overlapped accept as ERROR_NETNAME_DELETED). The
// listener and the server are sound: the next connection is taken at once, or a peer that connects and resets over
// and over would hold every genuine client behind the pauses meant for an exhausted system.
bool IsAbandonedConnection(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(WSAENOTCONN) || hr == HRESULT_FROM_WIN32(WSAECONNABORTED) ||
           hr == HRESULT_FROM_WIN32(WSAECONNRESET) || hr == HRESULT_FROM_WIN32(ERROR_NETNAME_DELETED);
}

// With every connection taken, the one that has waited longest without its peer proving itself is closed, so that
// idle or hostile peers cannot lock genuine clients out; true when the new connection may be served.
bool MakeRoom(AcceptContext& server, const sockaddr_in& peer)
{
    if (server.connections->Count() < static_cast<size_t>(server.limits.maxConnections)) return true;
    std::shared_ptr<ConnectionSlot> evicted = server.connections->EvictOldestUnauthenticated();
    const std::wstring closed = evicted ? evicted->peer : PeerText(peer);
    LogMessage(LOG_LEVEL_WARNING, 1003, L"Too many client connections; connection from %ls closed. (%ld)",
               closed.c_str(), server.limits.maxConnections);
    return evicted != nullptr;
}

// A blocking accept: a connection waits in the listener's backlog until it is taken, so none can be missed, and there
// is no wake-up to lose; Stop ends the accept by closing the listener (after setting the stop flag, which the loop
// reads whenever an accept returns).
HRESULT AcceptConnection(SOCKET listener, ScopedSocket& connection, sockaddr_in& peer)
{
    int injected = 0;
    if (TcpServerFaultInjector::TakeAcceptFailure(injected)) return HRESULT_FROM_WIN32(injected);
    int length = sizeof(peer);
    connection.Reset(accept(listener, reinterpret_cast<sockaddr*>(&peer), &length));
    return connection.IsValid() ? S_OK : HRESULT_FROM_WIN32(WSAGetLastError());
}

unsigned AcceptLoop(AcceptContext& server)
{
    const std::shared_ptr<CClientCount>& count = server.count;
    const TcpServerStop& stop = *server.stop;
    for (;;) {
        TcpServerFaultInjector::WaitWhileHeld(stop.event.Get());
        ScopedSocket connection;
        sockaddr_in peer = {};
        HRESULT hr = AcceptConnection(server.listener, connection, peer);
        if (stop.requested) break;
        if (FAILED(hr)) {
            if (IsAbandonedConnection(hr)) {
                ++server.tally->dropped;
                continue;
            }
            // Out of sockets or memory, say: log it, give the system a moment, and go on accepting.
            LogMessage(LOG_LEVEL_ERROR, 2007, L"accept() error. (0x%08X)", static_cast<unsigned>(hr));
            if (PauseUnlessStopped(server)) break;
            continue;
        }
        if (!MakeRoom(server, peer)) continue;
        auto slot = std::make_shared<ConnectionSlot>();
        slot->socket = connection.Get();
        slot->peer = PeerText(peer);
        // Counted before its thread starts, so that a stop waiting for the count cannot miss it. Connections closed
        // to make room end at once, but they are still counted until their threads have gone: the count's bound
        // leaves room for them.
        if (!count->TryIncrement(2 * server.limits.maxConnections)) {
            LogMessage(LOG_LEVEL_WARNING, 1003, L"Too many client connections; connection from %ls closed. (%ld)",
                       slot->peer.c_str(), server.limits.maxConnections);
            continue;
        }
        server.connections->Add(slot);
        if (!StartClientThread(std::move(connection), server, slot)) {
            server.connections->Remove(slot.get());
            count->Decrement();
            LogMessage(server.threadFailureLevel, 2005, L"Failed to create client thread.");
            if (PauseUnlessStopped(server)) break;
        }
    }
    WaitForSingleObject(stop.event.Get(), INFINITE);
    server.connections->StopAll();
    if (!count->Wait(server.limits.clientWaitMs)) {
        LogMessage(LOG_LEVEL_WARNING, 1002, L"Client thread timedout. (%lu sec)", server.limits.clientWaitMs);
    }
    return 0;
}

unsigned __stdcall AcceptThreadProc(void* parameter)
{
    std::unique_ptr<AcceptContext> context(static_cast<AcceptContext*>(parameter));
    if (!context) return static_cast<unsigned>(E_POINTER);
    try {
        return AcceptLoop(*context);
    } catch (...) {
        return static_cast<unsigned>(E_UNEXPECTED);
    }
}

} // namespace

void TcpServerFaultInjector::FailAccepts(unsigned count, int error)
{
    g_acceptError = error;
    g_failAccepts = count;
}

void TcpServerFaultInjector::FailThreadStarts(unsigned count)
{
    g_failThreadStarts = count;
}

void TcpServerFaultInjector::HoldAccepts(HANDLE held, HANDLE release)
{
    ScopedLock hold(g_holdLock);
    g_hold.held = held;
    g_hold.release = release;
    g_holdArmed = true;
}

void TcpServerFaultInjector::Clear()
{
    g_failAccepts = 0;
    g_failThreadStarts = 0;
    ScopedLock hold(g_holdLock);
    g_hold = AcceptHold();
    g_holdArmed = false;
}

bool TcpServerFaultInjector::TakeAcceptFailure(int& error)
{
    if (!TakeOne(g_failAccepts)) return false;
    error = g_acceptError;
    return true;
}

void TcpServerFaultInjector::WaitWhileHeld(HANDLE stopEvent)
{
    if (!g_holdArmed) return;
    AcceptHold taken;
    {
        ScopedLock hold(g_holdLock);
        taken = g_hold;
        g_hold = AcceptHold();
        g_holdArmed = false;
    }
    if (!taken.release) return;
    if (taken.held) SetEvent(taken.held);
    const HANDLE ends[] = {taken.release, stopEvent};
    WaitForMultipleObjects(2, ends, FALSE, INFINITE);
}

bool TcpServerFaultInjector::TakeThreadStartFailure()
{
    return TakeOne(g_failThreadStarts);
}

CTcpServiceServer::CTcpServiceServer(const TcpServerProfile& profile) : m_profile(profile) {}

CTcpServiceServer::~CTcpServiceServer()
{
    Stop();
}

void CTcpServiceServer::SetLimits(const TcpServerLimits& limits)
{
    ScopedLock hold(m_lock);
    m_limits = limits;
}

TcpServerAcceptCounts CTcpServiceServer::AcceptCounts()
{
    ScopedLock hold(m_lock);
    TcpServerAcceptCounts counts;
    if (m_tally) {
        counts.dropped = m_tally->dropped;
        counts.pauses = m_tally->pauses;
    }
    return counts;
}

bool CTcpServiceServer::IsRunning()
{
    ScopedLock hold(m_lock);
    return m_running;
}

USHORT CTcpServiceServer::ListeningPort()
{
    ScopedLock hold(m_lock);
    return m_running ? m_port : 0;
}

HRESULT CTcpServiceServer::Start()
{
    ScopedLock hold(m_lock);
    if (m_running) return E_FAIL;

    TcpServerEndpoint endpoint;
    std::shared_ptr<IConnectionHandler> handler;
    HRESULT hr = PrepareStart(endpoint, handler);
    if (FAILED(hr)) return hr;
    if (!handler) return E_POINTER;

    auto stop = std::make_shared<TcpServerStop>();
    auto tally = std::make_shared<TcpServerAcceptTally>();
    stop->event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop->event.IsValid()) return HRESULT_FROM_WIN32(GetLastError());

    ScopedSocket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener.IsValid()) {
        int error = WSAGetLastError();
        LogMessage(LOG_LEVEL_ERROR, 2001, L"soket() error. (0x%08X)", static_cast<unsigned>(error));
        return HRESULT_FROM_WIN32(error);
    }
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(endpoint.port);
    // Taken as given: text that is no address becomes INADDR_NONE, which the bind refuses.
    local.sin_addr.s_addr = endpoint.bindAddress.empty()
                                ? htonl(INADDR_ANY)
                                : inet_addr(ToCodePage(endpoint.bindAddress, CP_THREAD_ACP).c_str());
    // Windows refuses to bind a listening socket to INADDR_NONE; some stacks accept it and then listen on nothing.
    if (local.sin_addr.s_addr == INADDR_NONE ||
        bind(listener.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        int error = local.sin_addr.s_addr == INADDR_NONE ? WSAEADDRNOTAVAIL : WSAGetLastError();
        LogMessage(LOG_LEVEL_ERROR, 2002, L"bind() error. (0x%08X)", static_cast<unsigned>(error));
        return HRESULT_FROM_WIN32(error);
    }
    // An accepted socket has the listening socket's properties: with this, a connection starts with the time-out of
    // its sends and does not set it itself. Where it cannot be set, each connection sets it. (Receives wait for
    // themselves, each with its own time-out.)
    SocketTimeouts socketTimeouts;
    SetSocketTimeout(listener.Get(), SO_SNDTIMEO, m_limits.receiveTimeoutMs, socketTimeouts.sendMs);
    if (listen(listener.Get(), SOMAXCONN) != 0) {
        int error = WSAGetLastError();
        LogMessage(LOG_LEVEL_ERROR, 2003, L"listen() error. (0x%08X)", static_cast<unsigned>(error));
        return HRESULT_FROM_WIN32(error);
    }
    sockaddr_in bound = {};
    int boundLength = sizeof(bound);
    getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&bound), &boundLength);
    USHORT port = ntohs(bound.sin_port);

    auto context = std::unique_ptr<AcceptContext>(new (std::nothrow) AcceptContext);
    if (!context) return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    context->count = std::make_shared<CClientCount>();
    if (!context->count->IsValid()) return HRESULT_FROM_WIN32(GetLastError());
    context->connections = std::make_shared<CConnectionTable>();
    context->listener = listener.Get();
    context->stop = stop;
    context->tally = tally;
    context->socketTimeouts = socketTimeouts;
    context->handler = std::move(handler);
    context->limits = m_limits;
    context->threadFailureLevel = m_profile.threadFailureLevel;
    ScopedHandle thread;
    if (FAILED(StartThread(AcceptThreadProc, context.get(), thread))) {
        LogMessage(LOG_LEVEL_ERROR, 2004, L"_beginthreadex() error. ");
        return E_FAIL;
    }
    static_cast<void>(context.release());

    m_acceptThread = std::move(thread);
    m_listener = std::move(listener);
    m_stop = std::move(stop);
    m_tally = std::move(tally);
    m_port = port;
    LogMessage(LOG_LEVEL_INFO, 1, m_profile.startedFormat, static_cast<int>(port));
    m_running = true;
    return S_OK;
}

HRESULT CTcpServiceServer::Stop()
{
    ScopedLock hold(m_lock);
    if (!m_running) return S_OK;
    m_stop->requested = true;
    SetEvent(m_stop->event.Get());
    // Ends the accept under way (or makes the next one fail at once); the flag is set first, so the accept thread
    // takes the failure for the stop. Nothing in the process opens another listening socket that could take over
    // the closed one's number meanwhile. The port is free again from here.
    m_listener.Reset();
    if (WaitForSingleObject(m_acceptThread.Get(), m_limits.acceptWaitMs) == WAIT_TIMEOUT) {
        LogMessage(LOG_LEVEL_WARNING, 1001, L"Listening socket timedout. (%lu sec)", m_limits.acceptWaitMs);
    }
    m_acceptThread.Reset();
    m_stop.reset();
    LogMessage(LOG_LEVEL_INFO, 2, L"%ls", m_profile.stoppedText);
    m_running = false;
    m_port = 0;
    return S_OK;
}
