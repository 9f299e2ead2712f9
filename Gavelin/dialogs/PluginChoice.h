#pragma once
#include <windows.h>

#include "plugin/PluginInterface.h"

#include "base/Guid.h"

#include <string>
#include <vector>

class CPluginLibrary;

// The plug-in list of a host page (power modules on the general pages, virtual-machine controllers on the option
// page): "未選択", then every loaded plug-in whose information can be read, and the option string that goes with the
// plug-in it was set up for.
class CPluginChoice {
public:
    // Fills the drop-down list of the dialog, without a selection.
    void Fill(HWND dialog, int comboId, const std::vector<CPluginLibrary*>& plugins);
    // Selects a host's plug-in and takes its option as the page's. GUID_NULL selects "未選択". A plug-in that is not
    // loaded gets an item of its own (its id as text), so that the host keeps its id and option unless the user
    // chooses another item.
    void Select(const GUID& pluginId, const std::wstring& option);
    void SelectNone();

    // The selected plug-in and its information; null for "未選択", an unloaded plug-in, no selection, or a plug-in
    // whose information cannot be read now.
    CPluginLibrary* GetSelected(PLUGININFOW& info) const;
    // The plug-in's setup dialog on the page's option (a buffer of 8192 characters); on result 1 the buffer becomes
    // the page's option for that plug-in. Answers the plug-in's result, -1 without a plug-in or export.
    int RunSetup(HWND owner);

    // What the choice writes into each host: nothing (no selection, an unloaded plug-in, or a plug-in whose
    // information cannot be read now: the host keeps its id and option), GUID_NULL and no option ("未選択"), or the
    // plug-in's id with the page's option when it was set up for that plug-in, else no option. Read once for all
    // hosts.
    struct Result {
        bool Write = false;
        GUID PluginId = GUID_NULL;
        std::wstring Option;
    };
    Result Resolve() const;
    static void Apply(const Result& result, GUID& pluginId, std::wstring& option);

    const std::wstring& GetOption() const { return m_option; }
    const GUID& GetOptionPluginId() const { return m_optionId; }
    int GetItemCount() const { return static_cast<int>(m_entries.size()); }

private:
    enum class Kind { NotSelected, Unloaded, Plugin };
    struct Entry {
        Kind kind = Kind::NotSelected;
        CPluginLibrary* plugin = nullptr;
        GUID id = GUID_NULL;
    };
    const Entry* SelectedEntry() const;
    int AddItem(const std::wstring& text, const Entry& entry);

    HWND m_combo = nullptr;
    std::vector<Entry> m_entries;
    std::wstring m_option;
    GUID m_optionId = GUID_NULL;
};
