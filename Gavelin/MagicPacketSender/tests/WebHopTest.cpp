// The HTTP forwarder against a web server and a proxy of the test's own on 127.0.0.1, through the real DLL.

#include "SenderTestSupport.h"
#include "MPSWebHop/WebHopResult.h"

#include "support/LoopbackPeer.h"
#include "support/TestHttpServer.h"

#include "base/Text.h"

#include "GavelinVersion.h"

#include <gtest/gtest.h>

#include <wininet.h>

namespace {

constexpr char kUserPass[] = "Basic dXNlcjpwYXNz";     // user:pass
constexpr char kProxyPass[] = "Basic cHVzZXI6cHBhc3M=";  // puser:ppass
// This is the form the forwarder must post for MakeTarget's default IP and kTestMac: the IP in
// dotted form and the MAC as upper-case hex pairs joined by hyphens.
constexpr char kWakeForm[] = "IP=192.168.1.20&MAC=00-11-22-AA-BB-CC";

// Builds a plain reply with the given status; the body is "done" unless one is given.
HttpReply Reply(int status, std::string body = "done")
{
    HttpReply reply;
    reply.Status = status;
    reply.Body = std::move(body);
    return reply;
}

// Builds a refusal that carries a Basic challenge in the named header, so the client can retry
// with credentials. A 401 goes with WWW-Authenticate and a 407 with Proxy-Authenticate.
HttpReply AskForCredentials(int status, const char* header, const char* realm)
{
    HttpReply reply = Reply(status, "refused");
    reply.Headers.push_back({header, std::string("Basic realm=\"") + realm + "\""});
    return reply;
}

// The forwarding page: what it answers depends on the path only.
HttpReply ForwardingPage(const HttpExchange& request)
{
    const std::string& path = request.Target;
    // /moved answers 200, so a redirect that was followed would succeed quietly; the status test
    // uses Saw("/moved") to prove that it never is.
    if (path == "/wol" || path == "/moved") return Reply(200);
    if (path == "/big") return Reply(200, std::string(10000, 'b'));
    // Silent and Trickle are reply kinds of the test server, used only by the time-out test.
    if (path == "/silent") {
        HttpReply reply;
        reply.How = HttpReply::Kind::Silent;
        return reply;
    }
    if (path == "/trickle") {
        HttpReply reply;
        reply.How = HttpReply::Kind::Trickle;
        return reply;
    }
    if (path == "/auth") {
        if (request.Header("authorization") == kUserPass) return Reply(200);
        return AskForCredentials(401, "WWW-Authenticate", "wol");
    }
    // The status is parsed from after the 8-character "/status/" prefix. For example,
    // "/status/302" gives a 302 with a Location of /moved; atoi gives 0 for text that is not a
    // number.
    if (path.rfind("/status/", 0) == 0) {
        HttpReply reply = Reply(atoi(path.c_str() + 8));
        if (reply.Status >= 300 && reply.Status < 400) reply.Headers.push_back({"Location", "/moved"});
        return reply;
    }
    return Reply(404);
}

// The proxy answers for the page itself; it refuses requests that are not for an absolute URL.
HttpReply Proxy(const HttpExchange& request)
{
    // An absolute URL, with or without the default port.
    std::string path;
    for (const std::string prefix : {"http://wake.example.test:80", "http://wake.example.test"}) {
        if (request.Target.rfind(prefix, 0) == 0) {
            path = request.Target.substr(prefix.size());
            break;
        }
    }
    const bool proxyOk = request.Header("proxy-authorization") == kProxyPass;
    // A bare path, as sent straight to a server, leaves path empty and gets 400.
    if (path.empty()) return Reply(400);
    if (path == "/open") return Reply(200);
    if (path == "/proxy-auth") return proxyOk ? Reply(200) : AskForCredentials(407, "Proxy-Authenticate", "proxy");
    // /both checks the server credentials before the proxy's, so a single send must answer a 401
    // and then a 407.
    if (path == "/both") {
        if (request.Header("authorization") != kUserPass) return AskForCredentials(401, "WWW-Authenticate", "wol");
        return proxyOk ? Reply(200) : AskForCredentials(407, "Proxy-Authenticate", "proxy");
    }
    return Reply(404);
}

// m_winsock is declared first, so it is constructed before both servers and destroyed after them.
// Each test gets fresh listeners and its own loaded senders.
class WebHopTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_sender = m_senders.Get(kWebHopId);
        ASSERT_NE(m_sender, nullptr) << "MPSWebHop.dll did not load from the sender folder";
        // Both listeners are needed; a port of 0 stops the test in setup.
        ASSERT_NE(m_server.Port(), 0);
        ASSERT_NE(m_proxy.Port(), 0);
    }
    // %S in the options stands for the server's port, %P for the proxy's.
    std::wstring Options(std::wstring text) const
    {
        for (auto [mark, port] : {std::pair{L"%S", m_server.Port()}, std::pair{L"%P", m_proxy.Port()}}) {
            for (size_t at; (at = text.find(mark)) != std::wstring::npos;) text.replace(at, 2, UIntToString(port));
        }
        return text;
    }
    HRESULT Send(const std::wstring& options, DWORD broadcast = 0xC0A801FF)
    {
        const SenderTarget target = MakeTarget(broadcast);
        // The first field of PluginRequest is set to the structure's size and the rest to zero.
        PluginRequest request = {sizeof(PluginRequest)};
        return m_sender->SendPacket(&target, Options(options).c_str(), &request);
    }
    // The request the server saw for that target (the last one of them).
    static HttpExchange Seen(const CTestHttpServer& server, const std::string& target)
    {
        // When nothing matches, an exchange with empty fields comes back; callers test
        // Method.empty() to detect that.
        HttpExchange found;
        for (const HttpExchange& exchange : server.Requests()) {
            if (exchange.Target == target) found = exchange;
        }
        return found;
    }

    WinsockInit m_winsock;
    ShippedSenders m_senders;
    CMagicPacketSender* m_sender = nullptr;
    CTestHttpServer m_server{ForwardingPage};
    CTestHttpServer m_proxy{Proxy};
};

TEST_F(WebHopTest, PostsTheFormAsSpecified)
{
    // The URL is percent-encoded inside the options. Seen looks for the exact target "/wol", so
    // this passes only if the query "?ignored=1" is left out of the request.
    ASSERT_EQ(Send(L"URL=http%3A%2F%2F127.0.0.1%3A%S%2Fwol%3Fignored%3D1"), S_OK);
    const HttpExchange request = Seen(m_server, "/wol");
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Body, kWakeForm);
    EXPECT_EQ(request.Header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("content-length"), std::to_string(strlen(kWakeForm)));
    // The plug-in's version: major and two-digit minor.
    EXPECT_EQ(request.Header("user-agent"),
              FormatA("MPSMWebHop/%d.%02d", GAVELIN_VERSION_MAJOR, GAVELIN_VERSION_MINOR));
    EXPECT_EQ(request.Header("pragma"), "no-cache");
    // The Host header must carry the explicit port of the URL.
    EXPECT_EQ(request.Header("host"), "127.0.0.1:" + std::to_string(m_server.Port()));
    EXPECT_EQ(request.Header("authorization"), "") << "no credentials unless asked for";

    // With USEBROADCASTADDRESS=1, the IP field carries the broadcast address from Send's default
    // instead of the host's 192.168.1.20.
    ASSERT_EQ(Send(L"URL=http://127.0.0.1:%S/wol&USEBROADCASTADDRESS=1"), S_OK);
    EXPECT_EQ(Seen(m_server, "/wol").Body, "IP=192.168.1.255&MAC=00-11-22-AA-BB-CC");
}

TEST_F(WebHopTest, FinalStatusGivesTheResult)
{
    struct Case {
        const wchar_t* options;
        DWORD result;
    } cases[] = {
        {L"URL=http://127.0.0.1:%S/big", S_OK},  // 10,000 bytes read to the end
        {L"URL=http://127.0.0.1:%S/status/201", 0xA0044EEB},
        {L"URL=http://127.0.0.1:%S/status/204", 0xA0044EEE},
        {L"URL=http://127.0.0.1:%S/status/301", 0xA0044EF2},
        {L"URL=http://127.0.0.1:%S/status/302", 0xA0044EF3},  // not followed
        {L"URL=http://127.0.0.1:%S/status/303", 0xA0044EF4},
        {L"URL=http://127.0.0.1:%S/status/306", 0xA0044F0C},
        {L"URL=http://127.0.0.1:%S/status/307", 0xA0044EF7},
        {L"URL=http://127.0.0.1:%S/status/403", 0xA0044EFB},
        {L"URL=http://127.0.0.1:%S/status/404", 0xA0044EFC},
        {L"URL=http://127.0.0.1:%S/status/410", 0xA0044F02},
        {L"URL=http://127.0.0.1:%S/status/500", 0xA0044F08},
        {L"URL=http://127.0.0.1:%S/status/503", 0xA0044F0B},
        {L"URL=http://127.0.0.1:%S/status/504", 0xA0044F0C},
        {L"URL=http://127.0.0.1:%S/status/299", 0xA0044F0C},
    };
    // Each final status maps to its own code. 306, 504 and the unlisted 299 all yield 0xA0044F0C,
    // the code MessageTexts pairs with the unexpected-status text.
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<DWORD>(Send(c.options)), c.result) << testing::PrintToString(std::wstring(c.options));
    }
    EXPECT_FALSE(m_server.Saw("/moved")) << "a redirect is never followed";
    // The 302 itself was reached with the form posted, even though its Location was not followed.
    EXPECT_EQ(Seen(m_server, "/status/302").Method, "POST");
}

TEST_F(WebHopTest, CredentialsAnswerTheServerAndTheProxy)
{
    struct Case {
        const char* what;
        const wchar_t* options;
        DWORD result;
    } cases[] = {
        {"401 without USEAUTH", L"URL=http://127.0.0.1:%S/auth&USERNAME=user&PASSWORD=pass", 0xA0044EF9},
        // Before the right one: the platform keeps credentials that a server accepted for the rest of the
        // process and offers them to that server unasked.
        {"401 with a wrong password", L"URL=http://127.0.0.1:%S/auth&USEAUTH=1&USERNAME=user&PASSWORD=pasS",
         0xA0044EF9},
        {"401 answered", L"URL=http://127.0.0.1:%S/auth&USEAUTH=1&USERNAME=user&PASSWORD=pass", S_OK},
        {"through the proxy", L"URL=http://wake.example.test/open&USEPROXY=1&PROXYSERVER=127.0.0.1:%P", S_OK},
        {"407 answered",
         L"URL=http://wake.example.test/proxy-auth&USEPROXY=1&PROXYSERVER=127.0.0.1:%P"
         L"&PROXYUSERNAME=puser&PROXYPASSWORD=ppass",
         S_OK},
        {"407 with a wrong proxy password",
         L"URL=http://wake.example.test/proxy-auth&USEPROXY=1&PROXYSERVER=127.0.0.1:%P"
         L"&PROXYUSERNAME=puser&PROXYPASSWORD=wrong",
         0xA0044EFF},
        {"401, then 407 that still refuses",
         L"URL=http://wake.example.test/both&USEAUTH=1&USERNAME=user&PASSWORD=pass&USEPROXY=1"
         L"&PROXYSERVER=127.0.0.1:%P&PROXYUSERNAME=puser&PROXYPASSWORD=wrong",
         0xA0044EFF},
        {"401, then 407, both answered",
         L"URL=http://wake.example.test/both&USEAUTH=1&USERNAME=user&PASSWORD=pass&USEPROXY=1"
         L"&PROXYSERVER=127.0.0.1:%P&PROXYUSERNAME=puser&PROXYPASSWORD=ppass",
         S_OK},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<DWORD>(Send(c.options)), c.result) << c.what;

    // The proxy may receive the absolute URL with or without ":80", so both forms are tried;
    // either way the form must have been posted through it.
    HttpExchange answered = Seen(m_proxy, "http://wake.example.test:80/proxy-auth");
    if (answered.Method.empty()) answered = Seen(m_proxy, "http://wake.example.test/proxy-auth");
    EXPECT_EQ(answered.Method, "POST");
    EXPECT_EQ(answered.Body, "IP=192.168.1.20&MAC=00-11-22-AA-BB-CC");
}

TEST_F(WebHopTest, BadUrlsAndUnreachableServersFail)
{
    // No one listens on this port, so the connection is refused and WinINet's error comes back
    // wrapped by HRESULT_FROM_WIN32.
    const USHORT freePort = FindFreeTcpPort();
    struct Case {
        const char* what;
        std::wstring options;
        DWORD result;
    } cases[] = {
        {"no URL", L"", 0xA0044EE9},
        {"no scheme", L"URL=127.0.0.1:%S/wol", 0xA0044EE9},
        {"not a web scheme", L"URL=ftp://127.0.0.1:%S/wol", 0xA0044EE9},
        {"no host", L"URL=http:///wol", 0xA0044EE9},
        {"nobody listens", Format(L"URL=http://127.0.0.1:%u/wol", freePort),
         static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_INTERNET_CANNOT_CONNECT))},
    };
    // The four URL cases fail on the URL alone with 0xA0044EE9, the code MessageTexts pairs with
    // the invalid-URL text.
    for (const auto& c : cases) EXPECT_EQ(static_cast<DWORD>(Send(c.options)), c.result) << c.what;

    // https is spoken as TLS: the plain server sees a TLS hello and no readable request, and the send fails.
    EXPECT_TRUE(FAILED(Send(L"URL=https://127.0.0.1:%S/wol")));
    // The plain server records the TLS hello but parses no request from it.
    EXPECT_TRUE(m_server.SawTlsHello());
    EXPECT_TRUE(m_server.Requests().empty()) << "nothing was posted in the clear";

    PluginRequest request = {sizeof(PluginRequest)};
    // A null target is refused with E_INVALIDARG, so no connection to the URL is tried.
    EXPECT_EQ(m_sender->SendPacket(nullptr, L"URL=http://127.0.0.1/", &request), E_INVALIDARG);
}

TEST_F(WebHopTest, SilentAndSlowServersFailWithinTheTimeOuts)
{
    for (const wchar_t* path : {L"silent", L"trickle"}) {
        const ULONGLONG start = GetTickCount64();
        // Format turns %%S into a literal %S, which Options then replaces with the server's port.
        const HRESULT hr = Send(Format(L"URL=http://127.0.0.1:%%S/%ls", path));
        const ULONGLONG elapsed = GetTickCount64() - start;
        EXPECT_TRUE(FAILED(hr)) << testing::PrintToString(std::wstring(path));
        // 3 s for an answer, 10 s for the whole body; far below the minutes a hung call would take.
        EXPECT_LT(elapsed, 30000u) << testing::PrintToString(std::wstring(path)) << " " << std::hex << hr;
    }
}

} // namespace
