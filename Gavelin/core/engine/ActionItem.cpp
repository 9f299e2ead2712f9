/*
 * Maps action types and item states to the string-table ids of their display text, with 0 where a
 * value has none.
 */
#include "ActionItem.h"

UINT GetActionTypeTextId(DWORD type)
{
    switch (type) {
    case ActionTypeStatusCheck: return 2113;
    case ActionTypePowerOn: return 2018;
    case ActionTypeShutdown: return 2019;
    case ActionTypeReboot: return 2032;
    case ActionTypeLogoff: return 2020;
    case ActionTypeSuspend: return 2021;
    case ActionTypeHibernate: return 2022;
    case ActionTypeCreateProcess: return 2033;
    case ActionTypeSendMessage: return 2034;
    case ActionTypeGetProperty: return 2035;
    default: return 0;  // Noop and unknown values show an empty text
    }
}

// States and ids run in different orders, so the switch is what maps them: Failed (1) gets 2026
// and Running (4) gets 2025.
UINT GetActionStateTextId(DWORD state)
{
    switch (state) {
    case ActionItemWaiting: return 2023;
    case ActionItemFailed: return 2026;
    case ActionItemSucceeded: return 2024;
    case ActionItemCancelled: return 2027;
    case ActionItemRunning: return 2025;
    case ActionItemSkipped: return 2028;
    default: return 0;
    }
}
