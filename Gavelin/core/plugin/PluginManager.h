#pragma once
#include "PluginInterface.h"

#include "base/Guid.h"
#include "base/ProgramPaths.h"
#include "base/ScopedHandle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The name this owner had before every handle owner became one template.
using CFindHandle = ScopedFindHandle;

// The body the three plug-in managers share: a map from the plug-in's id (the PluginId of its information record) to
// the owned wrapper, filled from one folder beside the program. During action runs the map is only read, by several
// worker threads at once; loading and unloading happen on the main thread before and after.
template <typename Wrapper>
class CPluginManager {
public:
    using Map = std::map<GUID, std::unique_ptr<Wrapper>, GuidLess>;

    CPluginManager() = default;
    virtual ~CPluginManager() { UnloadAll(); }
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    // Appends every loaded plug-in to the list (which keeps what it held), in the map's order.
    void GetAll(std::vector<Wrapper*>& list) const
    {
        list.reserve(list.size() + m_plugins.size());
        for (const auto& entry : m_plugins) list.push_back(entry.second.get());
    }

    // The plug-in with that id; null when none is loaded.
    Wrapper* Lookup(const GUID& id) const
    {
        auto found = m_plugins.find(id);
        return found == m_plugins.end() ? nullptr : found->second.get();
    }

    size_t GetCount() const { return m_plugins.size(); }

    // Deletes every wrapper (which unloads its DLL), then empties the map.
    void UnloadAll() { m_plugins.clear(); }

protected:
    // Loads every "*.dll" of <programFolder>\<folderName> in the order the file system lists them. A file that does not
    // load, lacks a required export, or whose information export does not answer exactly 0 is skipped silently. A
    // plug-in whose id is already in the map replaces the one there, which is unloaded at once rather than left
    // loaded without an owner.
    void LoadFolder(const std::wstring& programFolder, const wchar_t* folderName)
    {
        if (programFolder.empty()) return;
        const std::wstring folder = CombinePath(programFolder, folderName);
        WIN32_FIND_DATAW found = {};
        ScopedFindHandle search(FindFirstFileW(CombinePath(folder, L"*.dll").c_str(), &found));
        if (!search.IsValid()) return;
        do {
            auto wrapper = std::make_unique<Wrapper>();
            if (FAILED(wrapper->Load(CombinePath(folder, found.cFileName)))) continue;
            if (FAILED(wrapper->Bind())) continue;
            PLUGININFOW info = {};
            info.Size = kPluginInfoSize;
            if (wrapper->GetInfo(&info) != S_OK) continue;
            m_plugins[info.PluginId] = std::move(wrapper);
        } while (FindNextFileW(search.Get(), &found));
    }

    Map m_plugins;
};
