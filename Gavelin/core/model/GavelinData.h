#pragma once
#include <vector>

#include "AssetInfo.h"
#include "ExternalProgram.h"
#include "Folder.h"
#include "Group.h"
#include "Host.h"
#include "Network.h"

// Every record of a store, as it moves between the store and the XML data file. A host carries its own placements
// and the ids of its asset records; the asset records themselves are in Assets.
class CGavelinData {
public:
    std::vector<CHost> Hosts;
    std::vector<CNetwork> Networks;
    std::vector<CGroup> Groups;
    std::vector<CFolder> Folders;
    std::vector<CExternalProgram> ExternalPrograms;
    std::vector<CAssetInfo> Assets;
};
