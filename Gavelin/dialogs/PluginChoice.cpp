/*
 * Keeps a combo box and a vector of entries in step: each item's data is the index of its entry.
 * Fill builds both and must come first, since every other call uses m_combo. Select takes a host's
 * plug-in and option. RunSetup edits the option through the plug-in, and Resolve and Apply turn
 * the selection into what each host gets. m_option and m_optionId travel together as the option
 * text and the plug-in it was set up for.
 */
#include "PluginChoice.h"

#include "res/Resource.h"

#include "plugin/PluginLibrary.h"

#include "base/Guid.h"
#include "base/ResourceString.h"

#include <algorithm>
#include <vector>

namespace {

constexpr DWORD kSetupBufferSize = 8192;

}  // namespace

int CPluginChoice::AddItem(const std::wstring& text, const Entry& entry)
{
    const int index = static_cast<int>(SendMessageW(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    // A failed add stores no entry, so the data of later items still points at their own entries.
    if (index < 0) return index;
    SendMessageW(m_combo, CB_SETITEMDATA, index, static_cast<LPARAM>(m_entries.size()));
    m_entries.push_back(entry);
    return index;
}

void CPluginChoice::Fill(HWND dialog, int comboId, const std::vector<CPluginLibrary*>& plugins)
{
    m_combo = GetDlgItem(dialog, comboId);
    m_entries.clear();
    SendMessageW(m_combo, CB_RESETCONTENT, 0, 0);
    AddItem(LoadResourceString(IDS_NOT_SELECTED), {Kind::NotSelected});
    for (CPluginLibrary* plugin : plugins) {
        PLUGININFOW info;
        if (plugin->QueryInfo(info) != S_OK) continue;
        AddItem(PluginInfoText(info.DisplayName), {Kind::Plugin, plugin, info.PluginId});
    }
    // Nothing is selected, so Resolve writes nothing until Select or the user picks an item.
    SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void CPluginChoice::Select(const GUID& pluginId, const std::wstring& option)
{
    m_option = option;
    m_optionId = pluginId;
    // GUID_NULL keeps index 0, the not-selected item.
    int index = 0;
    if (pluginId != GUID_NULL) {
        index = -1;
        for (size_t i = 0; i < m_entries.size() && index < 0; ++i) {
            if (m_entries[i].kind == Kind::Plugin && m_entries[i].id == pluginId) {
                // Items are not sorted: an entry's index is its item's.
                index = static_cast<int>(i);
            }
        }
        // An id not among the loaded plug-ins gets an Unloaded item, which Resolve turns into no
        // write.
        if (index < 0) index = AddItem(GuidToString(pluginId), {Kind::Unloaded, nullptr, pluginId});
    }
    SendMessageW(m_combo, CB_SETCURSEL, index, 0);
}

void CPluginChoice::SelectNone()
{
    // The page's option and its owner are left as they were.
    SendMessageW(m_combo, CB_SETCURSEL, 0, 0);
}

const CPluginChoice::Entry* CPluginChoice::SelectedEntry() const
{
    const LRESULT index = SendMessageW(m_combo, CB_GETCURSEL, 0, 0);
    if (index < 0) return nullptr;
    const LRESULT data = SendMessageW(m_combo, CB_GETITEMDATA, index, 0);
    // Data that is not a valid entry index gives no entry.
    if (data < 0 || static_cast<size_t>(data) >= m_entries.size()) return nullptr;
    return &m_entries[data];
}

CPluginLibrary* CPluginChoice::GetSelected(PLUGININFOW& info) const
{
    const Entry* entry = SelectedEntry();
    if (!entry || entry->kind != Kind::Plugin) return nullptr;
    // The information is read again on each call, and a failure now counts as no plug-in.
    if (entry->plugin->QueryInfo(info) != S_OK) return nullptr;
    return entry->plugin;
}

int CPluginChoice::RunSetup(HWND owner)
{
    PLUGININFOW info;
    CPluginLibrary* plugin = GetSelected(info);
    if (!plugin || !plugin->ShowSetupDlg) return -1;
    std::vector<wchar_t> buffer(kSetupBufferSize, L'\0');
    // At most 8191 characters are copied; the rest of the buffer stays zero, so the text is
    // terminated.
    m_option.copy(buffer.data(), std::min<size_t>(m_option.size(), kSetupBufferSize - 1));
    const int result = plugin->ShowSetupDlg(owner, buffer.data(), kSetupBufferSize, 0);
    // The buffer is the plug-in's to fill: it need not have terminated it.
    buffer[kSetupBufferSize - 1] = L'\0';
    // Only a confirmed setup replaces the option and ties it to this plug-in.
    if (result == 1) {
        m_option = buffer.data();
        m_optionId = info.PluginId;
    }
    return result;
}

CPluginChoice::Result CPluginChoice::Resolve() const
{
    Result result;
    const Entry* entry = SelectedEntry();
    // No selection or an unloaded plug-in leaves Write false.
    if (!entry || entry->kind == Kind::Unloaded) return result;
    result.Write = true;
    // The not-selected item writes GUID_NULL with an empty option.
    if (entry->kind == Kind::NotSelected) return result;
    PLUGININFOW info;
    if (entry->plugin->QueryInfo(info) != S_OK) {
        result.Write = false;
        return result;
    }
    result.PluginId = info.PluginId;
    // A host that had plug-in A with option "x", switched to B without setup, gets B with an empty
    // option.
    if (m_optionId == info.PluginId) result.Option = m_option;
    return result;
}

void CPluginChoice::Apply(const Result& result, GUID& pluginId, std::wstring& option)
{
    // Without Write, the host's id and option stay unchanged.
    if (!result.Write) return;
    pluginId = result.PluginId;
    option = result.Option;
}
