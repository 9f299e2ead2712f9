#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests of the HTTP forwarder and of the programs that post through it:
// it records every request it parsed and answers what the test's handler says, including not answering at all and
// sending a body very slowly. Every connection is answered once and closed. The destructor stops everything within a
// second.

#include <winsock2.h>

#include "base/ScopedHandle.h"
#include "base/ScopedSocket.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpExchange {
    std::string Method;
    std::string Target;                         // as on the request line (an absolute URL when sent to a proxy)
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;

    std::string Header(const std::string& lowerName) const
    {
        auto found = Headers.find(lowerName);
        return found == Headers.end() ? std::string() : found->second;
    }
};

struct HttpReply {
    enum class Kind { Normal, Silent, Trickle };
    int Status = 200;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // Silent: never answers (until the server stops). Trickle: announces a long body and sends a byte now and then.
    Kind How = Kind::Normal;
};

class CTestHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpExchange&)>;

    explicit CTestHttpServer(Handler handler);
    ~CTestHttpServer();
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    USHORT Port() const { return m_port; }
    // Every request parsed so far (one send may arrive more than once: never count them).
    std::vector<HttpExchange> Requests() const;
    // Whether any parsed request had this target.
    bool Saw(const std::string& target) const;
    // Whether a connection began with a TLS handshake record (which the server answers by closing it).
    bool SawTlsHello() const { return m_sawTlsHello; }

private:
    void AcceptLoop();
    void Serve(SOCKET connection);
    bool ReadRequest(SOCKET connection, HttpExchange& exchange);
    void Answer(SOCKET connection, const HttpReply& reply);

    Handler m_handler;
    ScopedSocket m_listener;
    USHORT m_port = 0;
    ScopedHandle m_stop;
    mutable std::mutex m_lock;
    std::vector<HttpExchange> m_requests;
    std::atomic<bool> m_sawTlsHello{false};
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};
