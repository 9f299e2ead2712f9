#include "StandInViewSite.h"

#include "engine/ActionManager.h"

bool CStandInViewSite::GetSelectedTreeNode(DWORD& kind, GUID& id)
{
    if (!hasNode) return false;
    kind = nodeKind;
    id = nodeId;
    return true;
}

bool CStandInViewSite::GetDropTreeNode(DWORD& kind, GUID& id)
{
    if (!hasDropNode) return false;
    kind = dropNodeKind;
    id = dropNodeId;
    return true;
}

std::unique_ptr<CActionManager> CStandInViewSite::CreateActionManager()
{
    if (!plugins) return nullptr;
    ++managersCreated;
    return std::make_unique<CActionManager>(&config, &plugins->ModuleManager, &plugins->SenderManager,
                                            &plugins->ControllerManager, &assets);
}

UINT_PTR CStandInViewSite::Delay(CWindow&, DWORD milliseconds, std::function<void()> then)
{
    // Recorded before the callback runs, together with the number of managers made so far.
    waits.push_back({milliseconds, managersCreated});
    then();
    return 0;
}
