#pragma once
#include "ActionItem.h"

// Told about the progress of an action run. Called on the manager's controller and worker threads while the manager
// holds its item lock, which the calling thread may take again (CActionManager::GetActionItem): a window only posts a
// message to itself and does the work on its own thread. No virtual destructor: the manager never owns a listener.
class CActionListener {
public:
    // itemIndex is the item's position in the manager's queue; 0 for RunStarted and RunFinished.
    virtual void OnActionEvent(ActionEvent event, UINT itemIndex) = 0;

protected:
    ~CActionListener() = default;
};
