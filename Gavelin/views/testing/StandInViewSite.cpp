#include "StandInViewSite.h"

#include "engine/ActionManager.h"
#include "plugin/PluginManagerSet.h"

bool CStandInViewSite::GetSelectedTreeNode(DWORD& kind, GUID& id)
{
    if (!hasNode) return false;
    kind = nodeKind;
    id = nodeId;
    return true;
}

std::unique_ptr<CActionManager> CStandInViewSite::CreateActionManager()
{
    if (!plugins) return nullptr;
    ++managersCreated;
    return std::make_unique<CActionManager>(&config, &plugins->ModuleManager, &plugins->SenderManager,
                                            &plugins->ControllerManager, &assets);
}

void CStandInViewSite::Wait(DWORD milliseconds)
{
    waits.push_back({milliseconds, managersCreated});
}
