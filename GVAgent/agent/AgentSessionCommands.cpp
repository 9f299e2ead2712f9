#include "AgentSessionCommands.h"

#include "AgentPlatform.h"
#include "AgentPowerCommands.h"
#include "WTSSendMessage.h"

#include "base/LastError.h"

#include <memory>
#include <process.h>
#include <vector>

namespace {

constexpr DWORD kMessageTimeoutSeconds = 1000;

struct MessageBoxContext {
    std::wstring caption;
    std::wstring message;
};

unsigned __stdcall MessageBoxThreadProc(void* parameter)
{
    std::unique_ptr<MessageBoxContext> context(static_cast<MessageBoxContext*>(parameter));
    try {
        g_agentPlatform.MessageBoxW(GetDesktopWindow(), context->message.c_str(), context->caption.c_str(), MB_OK);
    } catch (...) {
    }
    return 0;
}

// Systems before 5.1 without terminal services: the service shows the box itself, on a thread of its own so that
// the exchange does not wait for the user.
HRESULT ShowMessageBoxFromService(const std::wstring& caption, const std::wstring& message)
{
    auto context = std::make_unique<MessageBoxContext>(MessageBoxContext{caption, message});
    uintptr_t thread = _beginthreadex(nullptr, 0, MessageBoxThreadProc, context.get(), 0, nullptr);
    if (!thread) return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    context.release();
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return S_OK;
}

// CreateProcess may write into the command line: it gets a terminated copy of its own.
HRESULT MakeCommandLineBuffer(const std::wstring& commandLine, std::vector<wchar_t>& buffer)
{
    if (commandLine.empty() || commandLine.size() > kMaxAgentCommandLine) return E_INVALIDARG;
    buffer.assign(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    return S_OK;
}

void CloseProcessHandles(PROCESS_INFORMATION& process)
{
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
}

HRESULT StartPlain(const std::wstring& commandLine, bool hidden)
{
    std::vector<wchar_t> buffer;
    HRESULT hr = MakeCommandLineBuffer(commandLine, buffer);
    if (FAILED(hr)) return hr;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION process = {};
    if (!g_agentPlatform.CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process)) {
        return HResultFromLastError();
    }
    CloseProcessHandles(process);
    return S_OK;
}

// The token the console user's programs run with: from 6.0 on the user's full token linked to the session's
// filtered one. A user without a linked token (a standard user, or UAC off) has only the session's token, which is
// then the right one.
HRESULT GetConsoleUserPrimaryToken(const AgentSystemVersion& version, ScopedHandle& primary)
{
    DWORD session = 0;
    HRESULT hr = AgentGetActiveConsoleSessionId(session);
    if (FAILED(hr)) return hr;
    ScopedHandle userToken;
    hr = AgentQueryUserToken(session, userToken);
    if (FAILED(hr)) return hr;
    ScopedHandle linked;
    if (version.vistaOrLater) {
        TOKEN_LINKED_TOKEN link = {};
        DWORD size = 0;
        if (g_agentPlatform.GetTokenInformation(userToken.Get(), TokenLinkedToken, &link, sizeof(link), &size)) {
            linked.Reset(link.LinkedToken);
        }
    }
    HANDLE source = linked.IsValid() ? linked.Get() : userToken.Get();
    HANDLE duplicate = nullptr;
    if (!g_agentPlatform.DuplicateTokenEx(source, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                                          &duplicate)) {
        return HResultFromLastError();
    }
    primary.Reset(duplicate);
    return S_OK;
}

// The user's environment block, destroyed with the object; none (the service's own) when it cannot be made.
class ScopedEnvironmentBlock {
public:
    explicit ScopedEnvironmentBlock(HANDLE token)
    {
        if (!g_agentPlatform.CreateEnvironmentBlock(&m_block, token, FALSE)) m_block = nullptr;
    }
    ~ScopedEnvironmentBlock()
    {
        if (m_block) g_agentPlatform.DestroyEnvironmentBlock(m_block);
    }
    ScopedEnvironmentBlock(const ScopedEnvironmentBlock&) = delete;
    ScopedEnvironmentBlock& operator=(const ScopedEnvironmentBlock&) = delete;
    void* Get() const { return m_block; }

private:
    void* m_block = nullptr;
};

HRESULT StartAsConsoleUser(const AgentSystemVersion& version, const std::wstring& commandLine)
{
    std::vector<wchar_t> buffer;
    HRESULT hr = MakeCommandLineBuffer(commandLine, buffer);
    if (FAILED(hr)) return hr;
    ScopedHandle token;
    hr = GetConsoleUserPrimaryToken(version, token);
    if (FAILED(hr)) return hr;
    ScopedEnvironmentBlock environment(token.Get());
    wchar_t desktop[] = L"winsta0\\default";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION process = {};
    DWORD flags = environment.Get() ? CREATE_UNICODE_ENVIRONMENT : 0;
    if (!g_agentPlatform.CreateProcessAsUserW(token.Get(), nullptr, buffer.data(), nullptr, nullptr, FALSE, flags,
                                              environment.Get(), nullptr, &startup, &process)) {
        return HResultFromLastError();
    }
    CloseProcessHandles(process);
    return S_OK;
}

} // namespace

HRESULT AgentSendMessage(const std::wstring& caption, const std::wstring& message)
{
    AgentSystemVersion version = g_agentPlatform.GetSystemVersion();
    if (version.xpOrLater || version.terminalServices) {
        CWTSSendMessage server;
        HRESULT hr = server.Open(nullptr, nullptr, nullptr);
        if (FAILED(hr)) return hr;
        return server.SendToActiveSessions(caption, message, MB_OK, kMessageTimeoutSeconds);
    }
    return ShowMessageBoxFromService(caption, message);
}

HRESULT AgentCreateProcess(const std::wstring& commandLine)
{
    AgentSystemVersion version = g_agentPlatform.GetSystemVersion();
    if (!version.nt || !version.xpOrLater) return StartPlain(commandLine, false);
    return StartAsConsoleUser(version, commandLine);
}

HRESULT AgentCreateProcessHidden(const std::wstring& commandLine)
{
    AgentSystemVersion version = g_agentPlatform.GetSystemVersion();
    return StartPlain(commandLine, version.nt);
}
