// AgentBenchmark: throughput of the agent and the relay on 127.0.0.1 beside bare socket baselines, and the time a
// stop takes with idle clients. Run with tools/bench.sh AgentBenchmark [seconds per figure] [thread counts, e.g. 1,16]
// [figures: any of agent,asset,relay,stop,flood; all by default].
// Each figure is a request phase (tools/bench.sh --requests): wineserver requests per exchange or per packet, client
// and server together. Single-thread figures steady when the program and its wineserver share one core:
// taskset -c 2 tools/bench.sh AgentBenchmark 3 1.
// Start each run with few sockets in TIME_WAIT (ss -tan state time-wait | wc -l; they last a minute): every exchange
// leaves one, and the agent client's bind to port 0 (which the bare client does not make) has the kernel search the
// port range for a free port, which slows as earlier runs fill it (about half the no-op's rate with the range full).
//
//   authenticated no-op      CGVAgentClient: connect, request, challenge, digest, result, close (two round trips);
//                            also with a cancel event, as the power module gives the run's
//   baseline                 connect, two 276-byte round trips against a bare thread-per-connection echo, close
//   relayed magic packet     connect, 102 bytes, close; counted when the UDP datagram arrives at 127.0.0.1
//   baseline                 the same against a bare program of the service's shape: a thread per connection reads
//                            the 102 bytes and broadcasts them (one SO_BROADCAST socket) to 127.0.0.1, never the
//                            real network
//   asset information        CGVAgentClient: the no-op's exchange plus the (ignored) input text, the four WMI
//                            queries of the agent and the JSON reply, beside the authenticated no-op
//   beside a reset flood     one no-op, and one relayed packet until its datagram arrives, at a time, while another
//                            thread's peers connect and reset (SO_LINGER 0) ten times a second or as fast as they go,
//                            as a port scanner does; with the server's dropped accepts and pauses

#include "agent/GVAgentCommandDispatcher.h"
#include "agent/GVAgentServer.h"
#include "GavelinModule/GVAgentClient.h"
#include "protocol/AgentCommands.h"
#include "relay/MPRelayAgent.h"
#include "relay/RelayMagicPacket.h"
#include "service/ServiceLog.h"

#include "support/RequestPhase.h"
#include "support/ResetFlood.h"

#include "base/ScopedHandle.h"
#include "base/ScopedSocket.h"
#include "base/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

sockaddr_in Loopback(USHORT port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

bool ReceiveExactly(SOCKET s, char* buffer, int length)
{
    int total = 0;
    while (total < length) {
        int n = recv(s, buffer + total, length - total, 0);
        if (n <= 0) return false;
        total += n;
    }
    return true;
}

bool SendExactly(SOCKET s, const char* buffer, int length)
{
    int total = 0;
    while (total < length) {
        int n = send(s, buffer + total, length - total, 0);
        if (n <= 0) return false;
        total += n;
    }
    return true;
}

// The simplest server with the same shape as the services': an accept thread and one thread per connection, started
// as the services start theirs. (Detached std::threads hung this baseline: winpthreads' pthread_detach spun at 100 %
// in the accept thread while the new thread sat at its start, every client waiting; seen pinned to one core.)
class CBareServer {
public:
    explicit CBareServer(std::function<void(SOCKET)> serve) : m_serve(std::move(serve))
    {
        m_listener.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address = Loopback(0);
        bind(m_listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        listen(m_listener.Get(), SOMAXCONN);
        int length = sizeof(address);
        getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                SOCKET s = accept(m_listener.Get(), nullptr, nullptr);
                if (s == INVALID_SOCKET) break;
                ++m_running;
                auto* connection = new Connection{this, s};
                ScopedHandle thread;
                if (FAILED(StartThread(ServeConnection, connection, thread))) {
                    delete connection;
                    closesocket(s);
                    --m_running;
                }
            }
        });
    }
    ~CBareServer()
    {
        m_listener.Reset();
        m_thread.join();
        while (m_running) Sleep(10);
    }
    USHORT Port() const { return m_port; }

private:
    struct Connection {
        CBareServer* server;
        SOCKET s;
    };
    static unsigned __stdcall ServeConnection(void* parameter)
    {
        std::unique_ptr<Connection> connection(static_cast<Connection*>(parameter));
        connection->server->m_serve(connection->s);
        shutdown(connection->s, SD_BOTH);
        closesocket(connection->s);
        --connection->server->m_running;
        return 0;
    }

    std::function<void(SOCKET)> m_serve;
    ScopedSocket m_listener;
    USHORT m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_running{0};
};

struct Throughput {
    unsigned done = 0;
    unsigned failed = 0;
    double seconds = 0;
    double PerSecond() const { return seconds > 0 ? done / seconds : 0; }
};

// Calls `once` from `threads` threads for about `seconds`, counting the calls that succeeded.
Throughput Run(int threads, double seconds, const std::function<bool()>& once)
{
    std::atomic<bool> stop{false};
    std::atomic<unsigned> done{0}, failed{0};
    std::vector<std::thread> workers;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            while (!stop) {
                if (once()) {
                    ++done;
                } else {
                    ++failed;
                }
            }
        });
    }
    Sleep(static_cast<DWORD>(seconds * 1000));
    stop = true;
    for (auto& worker : workers) worker.join();
    QueryPerformanceCounter(&end);
    Throughput result;
    result.done = done;
    result.failed = failed;
    result.seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    return result;
}

std::string PhaseName(const char* what, int threads)
{
    return std::string(what) + ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// Run as a request phase: requests per call made.
Throughput Measured(const char* what, int threads, double seconds, const std::function<bool()>& once)
{
    std::string phase = PhaseName(what, threads);
    BeginRequestPhase(phase.c_str());
    Throughput result = Run(threads, seconds, once);
    EndRequestPhase(phase.c_str(), result.done + result.failed);
    return result;
}

std::vector<int> g_threadCounts = {1, 16};

bool BareRoundTrips(USHORT port)
{
    ScopedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = Loopback(port);
    if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return false;
    char packet[276] = {'G', 'V', 'P'};
    for (int i = 0; i < 2; ++i) {
        if (!SendExactly(s.Get(), packet, 276) || !ReceiveExactly(s.Get(), packet, 276)) return false;
    }
    return true;
}

bool BareSend(USHORT port, const MagicPacket& packet)
{
    ScopedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = Loopback(port);
    if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return false;
    return SendExactly(s.Get(), reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()));
}

// As the power module runs it for the console and the GUI: with the run's cancel event (never set here).
bool AuthenticatedNoop(USHORT port, HANDLE cancelEvent = nullptr)
{
    CGVAgentClient client;
    client.SetCancelEvent(cancelEvent);
    DWORD result = 1;
    return SUCCEEDED(client.Connect(L"127.0.0.1", port, L"secret")) &&
           SUCCEEDED(client.ExecuteCommand(CMD_NOOP, result)) && result == 0;
}

CGVAgentSvrConfig AgentConfig()
{
    CGVAgentSvrConfig config;
    config.Key = L"secret";
    config.KeyState = KeyCodeState::Deciphered;
    config.Port = 0;
    config.BindAddress = L"127.0.0.1";
    return config;
}

// A figure measured in slices that alternate with those of the other figures it is compared with, so that a machine
// whose load changes meanwhile weighs on all of them alike.
struct Contender {
    const char* what;
    std::function<bool()> once;
    Throughput total;
};

void Interleaved(int threads, double seconds, int slices, std::vector<Contender>& contenders)
{
    for (int i = 0; i < slices; ++i) {
        for (Contender& c : contenders) {
            Throughput slice = Measured(c.what, threads, seconds / slices, c.once);
            c.total.done += slice.done;
            c.total.failed += slice.failed;
            c.total.seconds += slice.seconds;
        }
    }
}

// Short slices follow a changing load more closely; with many threads, starting them must stay a small part of one.
int SlicesOf(double seconds, int threads)
{
    double sliceSeconds = threads == 1 ? 0.1 : 0.5;
    return std::max(1, static_cast<int>(seconds / sliceSeconds + 0.5));
}

void AgentFigures(double seconds)
{
    printf("Agent exchanges per second (%.1f s each, in interleaved slices of 0.1 s (1 thread) or 0.5 s)\n", seconds);
    printf("  %-8s %18s %18s %8s %14s %8s\n", "threads", "authenticated noop", "bare baseline", "ratio",
           "cancel event", "failed");
    ScopedHandle cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    for (int threads : g_threadCounts) {
        CGVAgentServer server(AgentConfig(), std::make_shared<CGVAgentCommandDispatcher>());
        server.Start();
        USHORT port = server.ListeningPort();
        CBareServer bare([](SOCKET s) {
            char packet[276];
            for (int i = 0; i < 2; ++i) {
                if (!ReceiveExactly(s, packet, 276) || !SendExactly(s, packet, 276)) return;
            }
        });
        std::vector<Contender> contenders = {
            {"authenticated noop", [&] { return AuthenticatedNoop(port); }, {}},
            {"authenticated noop with a cancel event", [&] { return AuthenticatedNoop(port, cancel.Get()); }, {}},
            {"bare round trips", [&] { return BareRoundTrips(bare.Port()); }, {}},
        };
        Interleaved(threads, seconds, SlicesOf(seconds, threads), contenders);
        server.Stop();
        const Throughput& agent = contenders[0].total;
        const Throughput& cancellable = contenders[1].total;
        const Throughput& baseline = contenders[2].total;
        printf("  %-8d %18.0f %18.0f %8.2f %14.0f %8u\n", threads, agent.PerSecond(), baseline.PerSecond(),
               agent.PerSecond() / baseline.PerSecond(), cancellable.PerSecond(),
               agent.failed + baseline.failed + cancellable.failed);
    }
}

bool AssetInformation(USHORT port)
{
    CGVAgentClient client;
    client.SetTimeout(60000);  // sixteen WMI queries at once may take longer than a client's usual 5 s
    DWORD result = 1;
    std::wstring json;
    return SUCCEEDED(client.Connect(L"127.0.0.1", port, L"secret")) &&
           SUCCEEDED(client.ExecuteTextQuery(CMD_GET_PROPERTY, nullptr, result, json)) && result == 0 &&
           !json.empty();
}

double Now();

// The time of each call in milliseconds, and how many failed.
struct Timings {
    std::vector<double> ms;
    unsigned failed = 0;
    double Median() const { return ms[ms.size() / 2]; }
    double Slowest() const { return ms.back(); }
};

// One call every `gapMs` after the last one ended.
Timings TimeEach(int count, DWORD gapMs, const std::function<bool()>& once)
{
    Timings timings;
    for (int i = 0; i < count; ++i) {
        if (i && gapMs) Sleep(gapMs);
        double start = Now();
        if (!once()) ++timings.failed;
        timings.ms.push_back(1000.0 * (Now() - start));
    }
    std::sort(timings.ms.begin(), timings.ms.end());
    return timings;
}

void AssetFigures(double seconds)
{
    printf("\nAsset-information requests per second (%.1f s each)\n", seconds);
    printf("  %-8s %18s %18s %8s\n", "threads", "asset information", "authenticated noop", "failed");
    for (int threads : g_threadCounts) {
        CGVAgentServer server(AgentConfig(), std::make_shared<CGVAgentCommandDispatcher>());
        server.Start();
        USHORT port = server.ListeningPort();
        Throughput asset = Measured("asset information", threads, seconds, [&] { return AssetInformation(port); });
        Throughput noop = Run(threads, seconds, [&] { return AuthenticatedNoop(port); });
        server.Stop();
        printf("  %-8d %18.1f %18.0f %8u\n", threads, asset.PerSecond(), noop.PerSecond(), asset.failed + noop.failed);
    }
    CGVAgentServer server(AgentConfig(), std::make_shared<CGVAgentCommandDispatcher>());
    server.Start();
    USHORT port = server.ListeningPort();
    Timings asset = TimeEach(20, 0, [&] { return AssetInformation(port); });
    Timings noop = TimeEach(20, 0, [&] { return AuthenticatedNoop(port); });
    server.Stop();
    printf("  one request (median of 20): asset information %.1f ms, authenticated noop %.1f ms, failed %u\n",
           asset.Median(), noop.Median(), asset.failed + noop.failed);
}

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

// Drains the datagrams the relay sends to 127.0.0.1, counting them and noting when the last one came.
class CDatagramCounter {
public:
    CDatagramCounter() : m_socket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP))
    {
        sockaddr_in address = Loopback(0);
        bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        int size = 4 * 1024 * 1024;
        setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof(size));
        m_thread = std::thread([this] {
            char buffer[256];
            while (recv(m_socket.Get(), buffer, sizeof(buffer), 0) > 0) {
                m_last = Now();
                ++m_count;
            }
        });
    }
    ~CDatagramCounter()
    {
        m_socket.Reset();
        m_thread.join();
    }
    USHORT Port() const { return m_port; }
    unsigned Count() const { return m_count; }
    double Last() const { return m_last; }
    // Waits until no datagram has come for half a second (at most 30 s).
    void WaitUntilQuiet() const
    {
        for (int i = 0; i < 60; ++i) {
            unsigned before = m_count;
            Sleep(500);
            if (m_count == before) return;
        }
    }

private:
    ScopedSocket m_socket;
    USHORT m_port = 0;
    std::atomic<unsigned> m_count{0};
    std::atomic<double> m_last{0};
    std::thread m_thread;
};

// Packets relayed: counted where their datagrams arrive, every one the server took, however long its queue was, over
// the time from the first send until the last datagram arrived.
struct Relayed {
    unsigned arrived = 0;
    unsigned sent = 0;
    double seconds = 0;
};

// One stretch of sending to a relay of the given port, added to the totals; the datagrams arrive at the counter.
void SendToRelay(const char* what, int threads, double seconds, USHORT port, CDatagramCounter& counter,
                 Relayed& totals)
{
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    MagicPacket packet = BuildMagicPacket(mac);
    std::string phase = PhaseName(what, threads);
    BeginRequestPhase(phase.c_str());
    const unsigned before = counter.Count();
    double start = Now();
    Throughput sent = Run(threads, seconds, [&] { return BareSend(port, packet); });
    counter.WaitUntilQuiet();
    const unsigned arrived = counter.Count() - before;
    EndRequestPhase(phase.c_str(), arrived);
    totals.arrived += arrived;
    totals.sent += sent.done;
    totals.seconds += arrived ? counter.Last() - start : sent.seconds;
}

// The relay service and the bare relay take turns in rounds of about a second, each with its own server made anew (a
// thread-per-connection server under a stream of connections keeps hundreds of threads alive, so the two are never up
// at once), so that a machine whose load changes meanwhile weighs on both alike: one long stretch each swung the ratio
// between 0.7 and 1.4 from run to run on an otherwise quiet machine.
void RelayFigures(double seconds)
{
    const int rounds = std::max(1, static_cast<int>(seconds + 0.5));
    printf("\nRelayed magic packets per second (%.1f s of sending each, in %d rounds taken in turn; datagrams to "
           "127.0.0.1)\n",
           seconds, rounds);
    printf("  %-8s %18s %18s %8s %14s\n", "threads", "relay service", "bare relay", "ratio", "relayed/sent");
    for (int threads : g_threadCounts) {
        Relayed service, floor;
        for (int round = 0; round < rounds; ++round) {
            {
                CDatagramCounter counter;
                CMPRelayAgentConfig config;
                config.Port = 0;
                config.BindAddress = L"127.0.0.1";
                config.BroadcastAddress = L"127.0.0.1";  // loopback, never the real broadcast
                config.MagicPacketPort = counter.Port();
                CMPRelayAgent relay(config);
                relay.Start();
                SendToRelay("relayed packet", threads, seconds / rounds, relay.ListeningPort(), counter, service);
                relay.Stop();
            }

            // The same shape with nothing else: read the packet, broadcast it on one socket made beforehand.
            CDatagramCounter counter;
            ScopedSocket datagram(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
            BOOL broadcast = TRUE;
            setsockopt(datagram.Get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&broadcast),
                       sizeof(broadcast));
            const sockaddr_in target = Loopback(counter.Port());
            CBareServer bare([&](SOCKET s) {
                char buffer[102];
                if (!ReceiveExactly(s, buffer, sizeof(buffer))) return;
                sendto(datagram.Get(), buffer, sizeof(buffer), 0, reinterpret_cast<const sockaddr*>(&target),
                       sizeof(target));
            });
            SendToRelay("bare relay", threads, seconds / rounds, bare.Port(), counter, floor);
        }
        const double perSecond = service.arrived / service.seconds;
        const double floorPerSecond = floor.arrived / floor.seconds;
        printf("  %-8d %18.0f %18.0f %8.2f %13.0f%%\n", threads, perSecond, floorPerSecond, perSecond / floorPerSecond,
               service.sent ? 100.0 * service.arrived / service.sent : 0.0);
    }
}

void StopFigures()
{
    printf("\nStop with idle clients connected (first-packet time-out 5 s)\n");
    printf("  %-14s %12s\n", "idle clients", "stop (ms)");
    for (int idle : {0, 10, 100, 250}) {
        CGVAgentServer server(AgentConfig(), std::make_shared<CGVAgentCommandDispatcher>());
        server.Start();
        std::vector<ScopedSocket> clients;
        for (int i = 0; i < idle; ++i) {
            ScopedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
            sockaddr_in address = Loopback(server.ListeningPort());
            if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                clients.push_back(std::move(s));
            }
        }
        Sleep(1000);  // every connection is in its thread, waiting for a request
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        server.Stop();
        QueryPerformanceCounter(&end);
        printf("  %-14zu %12.1f\n", clients.size(),
               1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart);
    }
}

// Sends one magic packet to the relay and waits (at most 10 s) until its datagram arrives.
bool RelayedAndArrived(USHORT port, SOCKET datagrams, const MagicPacket& packet)
{
    if (!BareSend(port, packet)) return false;
    char buffer[256];
    return recv(datagrams, buffer, sizeof(buffer), 0) == static_cast<int>(packet.size());
}

void FloodFigures()
{
    // Spread over two seconds, so that the requests meet a flood of ten peers a second many times.
    constexpr int kRequests = 20;
    constexpr DWORD kGapMs = 100;
    printf("\nOne request every %lu ms beside peers that connect and reset (%d requests each; ms)\n", kGapMs,
           kRequests);
    printf("  %-20s %12s %12s %12s %12s %7s %8s %7s\n", "flood", "noop median", "noop max", "relay median",
           "relay max", "failed", "dropped", "pauses");
    struct Flood {
        const char* name;
        bool on;
        DWORD intervalMs;
    } floods[] = {{"none", false, 0}, {"10 peers a second", true, 100}, {"as fast as they go", true, 0}};
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const MagicPacket packet = BuildMagicPacket(mac);
    for (const Flood& flood : floods) {
        ScopedSocket datagrams(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        sockaddr_in address = Loopback(0);
        bind(datagrams.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(datagrams.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        DWORD waitMs = 10000;
        setsockopt(datagrams.Get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&waitMs), sizeof(waitMs));
        CMPRelayAgentConfig relayConfig;
        relayConfig.Port = 0;
        relayConfig.BindAddress = L"127.0.0.1";
        relayConfig.BroadcastAddress = L"127.0.0.1";  // loopback, never the real broadcast
        relayConfig.MagicPacketPort = ntohs(address.sin_port);
        CMPRelayAgent relay(relayConfig);
        relay.Start();
        CGVAgentServer agent(AgentConfig(), std::make_shared<CGVAgentCommandDispatcher>());
        agent.Start();

        std::unique_ptr<CResetFlood> peers;
        if (flood.on) peers = std::make_unique<CResetFlood>(agent.ListeningPort(), 100000, 120000, flood.intervalMs);
        Timings noop = TimeEach(kRequests, kGapMs, [&] { return AuthenticatedNoop(agent.ListeningPort()); });
        peers.reset();
        if (flood.on) peers = std::make_unique<CResetFlood>(relay.ListeningPort(), 100000, 120000, flood.intervalMs);
        Timings relayed = TimeEach(kRequests, kGapMs, [&] {
            return RelayedAndArrived(relay.ListeningPort(), datagrams.Get(), packet);
        });
        peers.reset();

        const TcpServerAcceptCounts agentCounts = agent.AcceptCounts();
        const TcpServerAcceptCounts relayCounts = relay.AcceptCounts();
        agent.Stop();
        relay.Stop();
        printf("  %-20s %12.1f %12.1f %12.1f %12.1f %7u %8lu %7lu\n", flood.name, noop.Median(), noop.Slowest(),
               relayed.Median(), relayed.Slowest(), noop.failed + relayed.failed,
               agentCounts.dropped + relayCounts.dropped, agentCounts.pauses + relayCounts.pauses);
    }
}

} // namespace

int main(int argc, char** argv)
{
    WinsockInit winsock;
    double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    if (seconds <= 0) seconds = 3.0;
    if (argc > 2) {
        std::vector<int> counts;
        for (const char* p = argv[2]; *p;) {
            int n = atoi(p);
            if (n > 0) counts.push_back(n);
            while (*p && *p != ',') ++p;
            if (*p == ',') ++p;
        }
        if (!counts.empty()) g_threadCounts = counts;
    }
    // The services' default: only errors are logged, so the figures do not measure the log.
    ServiceLogSettings log;
    log.eventSource = L"GVAGENTSVC";
    ConfigureServiceLog(log);
    std::string figures = argc > 3 ? argv[3] : "agent,asset,relay,stop,flood";
    auto wanted = [&](const char* name) { return (',' + figures + ',').find(std::string(",") + name + ',') != std::string::npos; };
    if (wanted("agent")) AgentFigures(seconds);
    if (wanted("asset")) AssetFigures(seconds);
    if (wanted("relay")) RelayFigures(seconds);
    if (wanted("stop")) StopFigures();
    if (wanted("flood")) FloodFigures();
    return 0;
}
