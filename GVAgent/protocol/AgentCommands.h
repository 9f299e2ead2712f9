#pragma once
#include <windows.h>

// Command codes of the agent (the CommandCode of a request).
constexpr DWORD CMD_LOGOFF = 0;
constexpr DWORD CMD_SHUTDOWN = 1;
constexpr DWORD CMD_REBOOT = 2;
constexpr DWORD CMD_FORCE = 4;
constexpr DWORD CMD_POWEROFF = 8;
constexpr DWORD CMD_SUSPEND = 16;
constexpr DWORD CMD_HIBERNATE = 32;
constexpr DWORD CMD_SEND_MESSAGE = 0x10001;
constexpr DWORD CMD_CREATE_PROCESS = 0x10002;
constexpr DWORD CMD_CREATE_PROCESS_HIDDEN = 0x10102;
constexpr DWORD CMD_NOT_IMPLEMENTED = 0x100001;
constexpr DWORD CMD_GET_PROPERTY = 0x100002;
constexpr DWORD CMD_VM_CHECK = 0x200001;
constexpr DWORD CMD_VM_START = 0x200002;
constexpr DWORD CMD_VM_STATE = 0x200003;
constexpr DWORD CMD_NOOP = 0xFFFFFFFF;

// Log off, shut down, restart, power off, sleep and hibernate, each with or without CMD_FORCE: the commands after
// which the host may go down before its result reaches the client.
constexpr bool IsAgentPowerCommand(DWORD code)
{
    switch (code & ~CMD_FORCE) {
    case CMD_LOGOFF:
    case CMD_SHUTDOWN:
    case CMD_REBOOT:
    case CMD_POWEROFF:
    case CMD_SUSPEND:
    case CMD_HIBERNATE:
        return true;
    default:
        return false;
    }
}
