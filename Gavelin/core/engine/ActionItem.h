#pragma once
#include "model/Host.h"

#include <windows.h>

#include <string>

// What one action item does. The values are stored in the action log.
enum ActionType : DWORD {
    ActionTypeStatusCheck = 1,
    ActionTypePowerOn = 2,
    ActionTypeShutdown = 3,
    ActionTypeReboot = 4,
    ActionTypeLogoff = 5,
    ActionTypeSuspend = 6,
    ActionTypeHibernate = 7,
    ActionTypeNoop = 8,
    ActionTypeCreateProcess = 9,
    ActionTypeSendMessage = 10,
    ActionTypeGetProperty = 11,
};

// Where an item stands. The values are stored in the action log.
enum ActionItemState : DWORD {
    ActionItemWaiting = 0,
    ActionItemFailed = 1,
    ActionItemSucceeded = 2,
    ActionItemCancelled = 3,
    ActionItemRunning = 4,
    ActionItemSkipped = 5,
};

// The first argument of CActionListener::OnActionEvent.
enum ActionEvent : DWORD {
    ActionEventRunStarted = 0,
    ActionEventItemStarted = 1,
    ActionEventItemFinished = 2,
    ActionEventItemUpdated = 3,
    ActionEventRunFinished = 4,
};

// The string-table id of an action type's display text; 0 for Noop and for values that are no action (their text is
// empty).
UINT GetActionTypeTextId(DWORD type);
// The string-table id of a state's display text; 0 for values that are no state.
UINT GetActionStateTextId(DWORD state);

// One operation on one host, as queued in an action manager. A plain value: the manager copies items between its
// queue and the worker that runs them, and the executer works on the worker's copy only.
class CActionItem {
public:
    CActionItem() = default;
    virtual ~CActionItem() = default;
    CActionItem(const CActionItem&) = default;
    CActionItem& operator=(const CActionItem&) = default;

    CHost Host;                            // the host as read when queued; a status check updates its addresses
    DWORD Type = 0;                        // ActionType
    DWORD State = ActionItemWaiting;       // ActionItemState
    __int64 StartTime = 0;                 // seconds since 1970-01-01 UTC
    __int64 EndTime = 0;                   // set in the worker's copy only, so only the log line carries it
    std::wstring Message;                  // the text of a failure's code
    std::wstring Parameter;                // the power module's input option string
    HRESULT Result = S_OK;
    std::wstring Output;                   // the power module's output text
    GUID PluginId = GUID_NULL;             // the plug-in that served the item
};
