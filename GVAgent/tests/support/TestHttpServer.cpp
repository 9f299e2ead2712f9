/*
 * Runs a loopback HTTP server: one acceptor thread polls the listening socket and starts a thread
 * per connection, which reads one request, asks the handler for a reply, records the request and
 * answers. Every wait in these threads is either on the stop event or split into 100 ms polls that
 * check it first. One lock guards both the recorded requests and the list of connection threads,
 * and the destructor sets the stop event, joins the acceptor, then joins every connection thread.
 */
#include "TestHttpServer.h"

#include "LoopbackPeer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Limits on one request: the size of its headers, the size of its body, and the quiet time allowed
// between reads.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 1024 * 1024;
constexpr DWORD kReceiveTimeoutMs = 15000;

// Readable within the time-out, in short waits so that a stopping server is never held up.
bool WaitReadableUnlessStopped(SOCKET s, DWORD timeoutMs, HANDLE stop)
{
    // In 100 ms steps, a 15000 ms time-out is at most 150 polls, each checking the stop event
    // first.
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        if (WaitForSingleObject(stop, 0) != WAIT_TIMEOUT) return false;
        if (WaitReadable(s, 100)) return true;
    }
    return false;
}

bool SendText(SOCKET s, const std::string& text)
{
    return SendBytes(s, text.data(), static_cast<int>(text.size()));
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    // Both ends lose their spaces and tabs; an all-blank text becomes empty.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text)
{
    // The unsigned char parameter keeps bytes above 0x7F from reaching tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

CTestHttpServer::CTestHttpServer(Handler handler)
    : m_handler(std::move(handler)), m_listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)),
      m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the system pick; on failure the listener is dropped,
    // Port() stays 0 and no acceptor starts.
    if (bind(m_listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener.Get(), SOMAXCONN) != 0) {
        m_listener.Reset();
        return;
    }
    int length = sizeof(address);
    // Reads back the port the system chose.
    getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CTestHttpServer::~CTestHttpServer()
{
    SetEvent(m_stop.Get());
    // The acceptor is joined first, so no connection thread can be added after the list is taken.
    if (m_acceptor.joinable()) m_acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Swapped out under the lock and joined outside it, since connection threads take the same
        // lock to record their requests.
        connections.swap(m_connections);
    }
    for (std::thread& connection : connections) connection.join();
}

std::vector<HttpExchange> CTestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

bool CTestHttpServer::Saw(const std::string& target) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [&](const HttpExchange& exchange) { return exchange.Target == target; });
}

void CTestHttpServer::AcceptLoop()
{
    while (WaitForSingleObject(m_stop.Get(), 0) == WAIT_TIMEOUT) {
        // Short polls keep the stop check frequent; a failed accept is ignored and the loop goes
        // on.
        if (!WaitReadable(m_listener.Get(), 100)) continue;
        SOCKET connection = accept(m_listener.Get(), nullptr, nullptr);
        if (connection == INVALID_SOCKET) continue;
        std::lock_guard<std::mutex> guard(m_lock);
        // Started and stored under the lock, which the destructor takes only after the acceptor
        // has ended.
        m_connections.emplace_back([this, connection] { Serve(connection); });
    }
}

void CTestHttpServer::Serve(SOCKET raw)
{
    ScopedSocket connection(raw);
    HttpExchange exchange;
    if (!ReadRequest(connection.Get(), exchange)) return;
    // Recorded only after the handler returns and before the answer; a request that fails to parse
    // is never recorded.
    HttpReply reply = m_handler(exchange);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(exchange);
    }
    Answer(connection.Get(), reply);
}

bool CTestHttpServer::ReadRequest(SOCKET connection, HttpExchange& exchange)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    char buffer[4096];
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        // The size check comes before each read, so headers can pass the limit by up to one
        // 4096-byte read before being refused.
        if (data.size() > kMaxHeaderBytes || !WaitReadableUnlessStopped(connection, kReceiveTimeoutMs, m_stop.Get())) {
            return false;
        }
        int n = recv(connection, buffer, sizeof(buffer), 0);
        // 0 is the peer's close and a negative count an error; both end the request.
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
        // A TLS client would wait for the server's hello for long; no plain server gives one.
        if (data.size() >= 2 && data[0] == '\x16' && data[1] == '\x03') {
            m_sawTlsHello = true;
            return false;
        }
    }
    std::string head = data.substr(0, headerEnd);
    std::string rest = data.substr(headerEnd + 4);

    // A head without CRLF is just a request line; lineEnd is then npos and the header loop is
    // skipped.
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t firstBlank = requestLine.find(' ');
    size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    // Both blanks are needed: the target lies between them and the version after the second.
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) return false;
    exchange.Method = requestLine.substr(0, firstBlank);
    exchange.Target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    while (lineEnd != std::string::npos) {
        size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        size_t colon = line.find(':');
        // Lines without a colon are skipped; a repeated header name keeps its last value.
        if (colon == std::string::npos) continue;
        exchange.Headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
    // A missing or non-numeric Content-Length gives 0, and any value is capped at 1 MiB; with
    // Content-Length 5 and 8 bytes already past the blank line, the body is the first 5.
    const size_t length = std::min<size_t>(strtoul(exchange.Header("content-length").c_str(), nullptr, 10), kMaxBodyBytes);
    while (rest.size() < length) {
        if (!WaitReadableUnlessStopped(connection, kReceiveTimeoutMs, m_stop.Get())) return false;
        int n = recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        rest.append(buffer, static_cast<size_t>(n));
    }
    exchange.Body = rest.substr(0, length);
    return true;
}

void CTestHttpServer::Answer(SOCKET connection, const HttpReply& reply)
{
    if (reply.How == HttpReply::Kind::Silent) {
        // Holds the connection open without sending a byte until the server stops or 120 s pass.
        WaitForSingleObject(m_stop.Get(), 120000);
        return;
    }
    char statusLine[64];
    // The reason phrase is always "Test"; the handler's headers follow in their order.
    snprintf(statusLine, sizeof(statusLine), "HTTP/1.1 %d Test\r\n", reply.Status);
    std::string text = statusLine;
    for (const auto& [name, value] : reply.Headers) text += name + ": " + value + "\r\n";
    if (reply.How == HttpReply::Kind::Trickle) {
        // Announces 1000000 bytes that are never all sent.
        text += "Content-Length: 1000000\r\nConnection: close\r\n\r\n";
        if (!SendText(connection, text)) return;
        // A byte every 200 ms until the client gives up or the server stops.
        while (WaitForSingleObject(m_stop.Get(), 200) == WAIT_TIMEOUT) {
            if (!SendText(connection, "x")) return;
        }
        return;
    }
    text += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body;
    if (!SendText(connection, text)) return;
    // Ends the sending direction, so the client sees the end of the answer.
    shutdown(connection, SD_SEND);
    // Wait for the client's close, so that it reads the whole answer before the connection goes.
    char ignored[512];
    // Drains until the client closes, 5 s pass with nothing to read, or the server stops.
    while (WaitReadableUnlessStopped(connection, 5000, m_stop.Get()) && recv(connection, ignored, sizeof(ignored), 0) > 0) {
    }
}
