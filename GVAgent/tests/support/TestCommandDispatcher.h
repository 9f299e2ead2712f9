#pragma once
#include "protocol/AgentCommandDispatcher.h"

#include "base/ScopedHandle.h"

// Commands that only tests send, to drive the text transfers and the timing of the server.
constexpr DWORD TEST_CMD_ECHO = 0x7001;        // text in, the same text out, S_OK
constexpr DWORD TEST_CMD_TEXT_LENGTH = 0x7002; // text in, no text out, the result is the text's length
constexpr DWORD TEST_CMD_SLEEP = 0x7003;       // sleeps for CTestCommandDispatcher::sleepMs (or until released), S_OK

class CTestCommandDispatcher : public IAgentCommandDispatcher {
public:
    HRESULT DispatchCommand(CAgentChannel& channel, DWORD commandCode) override;
    DWORD sleepMs = 0;
    // Set when a sleep command begins.
    ScopedHandle sleeping{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Set by a test: ends the sleep commands under way (and every later one) at once.
    ScopedHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};
