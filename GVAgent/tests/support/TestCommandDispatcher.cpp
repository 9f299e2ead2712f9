/*
 * Answers CMD_NOOP and the tests' own command codes; every other code gets E_INVALIDARG.
 */
#include "TestCommandDispatcher.h"

#include "protocol/AgentCommands.h"
#include "protocol/AgentSession.h"

HRESULT CTestCommandDispatcher::DispatchCommand(CAgentChannel& channel, DWORD commandCode)
{
    std::wstring text;
    HRESULT hr = S_OK;
    switch (commandCode) {
    case CMD_NOOP:
        return S_OK;
    case TEST_CMD_ECHO:
        hr = ReceiveDataText(channel, commandCode, text);
        if (FAILED(hr)) return hr;
        // The announced size includes one terminating character: "abc" announces (3 + 1) ×
        // sizeof(wchar_t) bytes.
        hr = SendDataSizePacket(channel, commandCode, static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        if (FAILED(hr)) return hr;
        return SendDataText(channel, commandCode, text);
    case TEST_CMD_TEXT_LENGTH:
        hr = ReceiveDataText(channel, commandCode, text);
        // The length travels as a success code: 5 characters give an HRESULT of 5.
        return FAILED(hr) ? hr : static_cast<HRESULT>(text.size());
    case TEST_CMD_SLEEP:
        SetEvent(sleeping.Get());
        // Returns after sleepMs or as soon as release is set; since release stays set, every later
        // sleep returns at once.
        WaitForSingleObject(release.Get(), sleepMs);
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}
