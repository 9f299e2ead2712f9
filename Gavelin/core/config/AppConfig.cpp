#include "AppConfig.h"

#include <cstring>

#include "base/LastError.h"
#include "base/RegKeyEx.h"

namespace {

// The read rules of the settings values. Each leaves its field as it was when the value is missing or malformed.

// T: a REG_DWORD only.
template <typename Field>
void ReadTyped(const CRegKeyEx& key, const wchar_t* name, Field& field)
{
    static_assert(sizeof(Field) == sizeof(DWORD));
    DWORD value = 0;
    if (key.QueryDWORD(name, value) == ERROR_SUCCESS) field = static_cast<Field>(value);
}

// R: four bytes of any type (a REG_BINARY of four bytes counts as well as a REG_DWORD). Anything of another size is
// no 32-bit number and leaves the field whole.
template <typename Field>
bool ReadRaw(const CRegKeyEx& key, const wchar_t* name, Field& field)
{
    static_assert(sizeof(Field) == sizeof(DWORD));
    DWORD type = 0;
    std::vector<BYTE> data;
    if (key.QueryValue(name, type, data) != ERROR_SUCCESS || data.size() != sizeof(DWORD)) return false;
    memcpy(&field, data.data(), sizeof(DWORD));
    return true;
}

// S: REG_SZ or REG_EXPAND_SZ, not expanded.
void ReadText(const CRegKeyEx& key, const wchar_t* name, std::wstring& field)
{
    std::wstring value;
    if (key.QueryString(name, value) == ERROR_SUCCESS) field = std::move(value);
}

class SettingsWriter {
public:
    explicit SettingsWriter(CRegKeyEx& key) : m_key(key) {}

    template <typename Field>
    void Number(const wchar_t* name, Field value)
    {
        static_assert(sizeof(Field) == sizeof(DWORD));
        if (!m_error) m_error = m_key.SetDWORD(name, static_cast<DWORD>(value));
    }
    void Text(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ)
    {
        if (!m_error) m_error = m_key.SetString(name, value, type);
    }
    void Texts(const wchar_t* name, const std::vector<std::wstring>& values)
    {
        if (!m_error) m_error = m_key.SetMultiString(name, values);
    }
    LONG Error() const { return m_error; }

private:
    CRegKeyEx& m_key;
    LONG m_error = ERROR_SUCCESS;
};

} // namespace

CAppConfig::CAppConfig(AppConfigVariant variant) : m_variant(variant)
{
    if (m_variant == AppConfigVariant::Console) ActionThreads = 2;
}

CAppConfig::CAppConfig(const CAppConfig& other) : m_variant(other.m_variant)
{
    ScopedLock lock(other.Lock);
    CopySettingsFrom(other);
}

CAppConfig& CAppConfig::operator=(const CAppConfig& other)
{
    if (this == &other) return *this;
    // Taking the source's copy first means this never holds two settings locks at once, whichever way round two
    // threads assign.
    const CAppConfig copy(other);
    ScopedLock lock(Lock);
    CopySettingsFrom(copy);
    return *this;
}

void CAppConfig::CopySettingsFrom(const CAppConfig& other)
{
    DatabaseType = other.DatabaseType;
    ConnectionString = other.ConnectionString;
    StayTasktray = other.StayTasktray;
    IgnoreError = other.IgnoreError;
    SkipPowerOff = other.SkipPowerOff;
    SaveWindowPosition = other.SaveWindowPosition;
    AutoRefresh = other.AutoRefresh;
    AutorunDelay = other.AutorunDelay;
    WindowWidth = other.WindowWidth;
    WindowHeight = other.WindowHeight;
    WindowPosX = other.WindowPosX;
    WindowPosY = other.WindowPosY;
    ShowToolbar = other.ShowToolbar;
    ShowStatusBar = other.ShowStatusBar;
    ShowFolderBar = other.ShowFolderBar;
    FolderBarWidth = other.FolderBarWidth;
    HostListViewStyle = other.HostListViewStyle;
    HostListViewHeaderItems = other.HostListViewHeaderItems;
    HostListViewSortItemIndex = other.HostListViewSortItemIndex;
    HostListViewSortOrderAscent = other.HostListViewSortOrderAscent;
    ShowNews = other.ShowNews;
    NewsUrl = other.NewsUrl;
    StartupBootGroups = other.StartupBootGroups;
    LogoffLinkedActionBySuspend = other.LogoffLinkedActionBySuspend;
    LogonLinkedActionByWakeup = other.LogonLinkedActionByWakeup;
    SkipLogoffLinkedActionByLogoff = other.SkipLogoffLinkedActionByLogoff;
    LogonLinkedActionGroupPowerOn = other.LogonLinkedActionGroupPowerOn;
    LogoffLinkedActionGroupPowerOff = other.LogoffLinkedActionGroupPowerOff;
    LogoffLinkedActionGroupSuspend = other.LogoffLinkedActionGroupSuspend;
    LogoffLinkedActionGroupHibernate = other.LogoffLinkedActionGroupHibernate;
    PingTimeout = other.PingTimeout;
    ActionThreads = other.ActionThreads;
    LogOutputFolder = other.LogOutputFolder;
    ActionLogMaxViewItems = other.ActionLogMaxViewItems;
    ActionLogFileSizeLimitMB = other.ActionLogFileSizeLimitMB;
    EnableActionLog = other.EnableActionLog;
    HostListViewGroupingGroupSortItem = other.HostListViewGroupingGroupSortItem;
    HostListViewGroupingSortOrderAscent = other.HostListViewGroupingSortOrderAscent;
    HostListViewGroupingCustomSortKey = other.HostListViewGroupingCustomSortKey;
    CreateProcessMRU = other.CreateProcessMRU;
    MagicPacketSenders = other.MagicPacketSenders;
}

void CAppConfig::GetCreateProcessMRU(std::vector<std::wstring>& list) const
{
    ScopedLock lock(Lock);
    list = CreateProcessMRU;
}

void CAppConfig::SetCreateProcessMRU(const std::vector<std::wstring>& list)
{
    ScopedLock lock(Lock);
    CreateProcessMRU = list;
}

HRESULT CAppConfig::LoadFromRegistry(const wchar_t* productKey)
{
    const bool console = m_variant == AppConfigVariant::Console;
    if (console) productKey = kProductKey2015;
    if (!productKey) return E_POINTER;
    const std::wstring settingsKey = std::wstring(productKey) + L"\\Settings";
    CRegKeyEx key;
    LONG error = key.Open(HKEY_CURRENT_USER, settingsKey.c_str(), KEY_READ);
    if (error) return HResultFromWin32(error);

    DWORD databaseType = 0;
    if (key.QueryDWORD(L"DatabaseType", databaseType) == ERROR_SUCCESS) DatabaseType = databaseType == 1 ? 1 : 0;
    ReadText(key, L"ConnectionString", ConnectionString);
    ReadTyped(key, L"StayTasktray", StayTasktray);
    ReadTyped(key, L"IgnoreError", IgnoreError);
    ReadTyped(key, L"SkipPowerOff", SkipPowerOff);
    ReadTyped(key, L"SaveWindowPosition", SaveWindowPosition);
    ReadRaw(key, L"StartupBootGroups", StartupBootGroups);
    // Stored either as minutes (up to an hour) or as milliseconds; a missing value means no refresh.
    DWORD autoRefresh = 0;
    ReadRaw(key, L"AutoRefresh", autoRefresh);
    AutoRefresh = autoRefresh <= 60 ? autoRefresh * 60000 : autoRefresh;
    ReadRaw(key, L"AutorunDelay", AutorunDelay);
    ReadRaw(key, L"WindowWidth", WindowWidth);
    ReadRaw(key, L"WindowHeight", WindowHeight);
    ReadTyped(key, L"WindowPosX", WindowPosX);
    ReadTyped(key, L"WindowPosY", WindowPosY);
    ReadTyped(key, L"ShowToolbar", ShowToolbar);
    ReadTyped(key, L"ShowStatusBar", ShowStatusBar);
    ReadTyped(key, L"ShowFolderBar", ShowFolderBar);
    ReadTyped(key, L"ShowNews", ShowNews);
    ReadText(key, L"NewsUrl", NewsUrl);
    ReadTyped(key, L"LogoffLinkedActionBySuspend", LogoffLinkedActionBySuspend);
    ReadTyped(key, L"LogonLinkedActionByWakeup", LogonLinkedActionByWakeup);
    ReadTyped(key, L"SkipLogoffLinkedActionByLogoff", SkipLogoffLinkedActionByLogoff);
    ReadRaw(key, L"LogonLinkedActionGroupPowerOn", LogonLinkedActionGroupPowerOn);
    ReadRaw(key, L"LogoffLinkedActionGroupPowerOff", LogoffLinkedActionGroupPowerOff);
    ReadRaw(key, L"LogoffLinkedActionGroupSuspend", LogoffLinkedActionGroupSuspend);
    ReadRaw(key, L"LogoffLinkedActionGroupHibernate", LogoffLinkedActionGroupHibernate);
    ReadRaw(key, L"PingTimeout", PingTimeout);
    if (ReadRaw(key, L"ActionThreads", ActionThreads)) {
        // The manager starts at most 15 workers, the console at most 2; 0 means as many as allowed.
        const DWORD most = console ? 2 : 15;
        if (ActionThreads == 0 || ActionThreads > most) ActionThreads = most;
    }
    ReadRaw(key, L"FolderBarWidth", FolderBarWidth);
    ReadRaw(key, L"HostListViewStyle", HostListViewStyle);
    ReadText(key, L"HostListViewHeaderItems", HostListViewHeaderItems);
    ReadRaw(key, L"HostListViewSortItemIndex", HostListViewSortItemIndex);
    ReadTyped(key, L"HostListViewSortOrderAscent", HostListViewSortOrderAscent);
    // Failures of the sender entries and of the history leave what the object held.
    LoadMagicPacketSenderSettings(MagicPacketSenders, settingsKey.c_str());
    std::vector<std::wstring> history;
    if (key.QueryMultiString(L"CreateProcessMRU", history) == ERROR_SUCCESS) SetCreateProcessMRU(history);
    ReadText(key, L"LogOutputFolder", LogOutputFolder);
    ReadRaw(key, L"ActionLogMaxViewItems", ActionLogMaxViewItems);
    ReadRaw(key, L"ActionLogFileSizeLimitMB", ActionLogFileSizeLimitMB);
    ReadTyped(key, L"EnableActionLog", EnableActionLog);
    ReadRaw(key, L"HostListViewGroupingGroupSortItem", HostListViewGroupingGroupSortItem);
    ReadText(key, L"HostListViewGroupingCustomSortKey", HostListViewGroupingCustomSortKey);
    ReadTyped(key, L"HostListViewGroupingSortOrderAscent", HostListViewGroupingSortOrderAscent);
    return S_OK;
}

HRESULT CAppConfig::SaveToRegistry() const
{
    if (m_variant == AppConfigVariant::Console) return E_NOTIMPL;
    CRegKeyEx key;
    LONG error = key.Create(HKEY_CURRENT_USER, kSettingsKey2015, KEY_READ | KEY_WRITE);
    if (error) return HResultFromWin32(error);
    HRESULT hr = SaveMagicPacketSenderSettings(MagicPacketSenders, kSettingsKey2015);
    if (FAILED(hr)) return hr;

    std::vector<std::wstring> history;
    GetCreateProcessMRU(history);
    SettingsWriter values(key);
    values.Number(L"DatabaseType", DatabaseType == 1 ? 1u : 0u);
    values.Text(L"ConnectionString", ConnectionString);
    values.Number(L"StayTasktray", StayTasktray);
    values.Number(L"IgnoreError", IgnoreError);
    values.Number(L"SkipPowerOff", SkipPowerOff);
    values.Number(L"SaveWindowPosition", SaveWindowPosition);
    values.Number(L"StartupBootGroups", StartupBootGroups);
    values.Number(L"AutoRefresh", AutoRefresh);
    values.Number(L"AutorunDelay", AutorunDelay);
    values.Number(L"WindowWidth", WindowWidth);
    values.Number(L"WindowHeight", WindowHeight);
    values.Number(L"WindowPosX", WindowPosX);
    values.Number(L"WindowPosY", WindowPosY);
    values.Number(L"ShowToolbar", ShowToolbar);
    values.Number(L"ShowStatusBar", ShowStatusBar);
    values.Number(L"ShowFolderBar", ShowFolderBar);
    values.Number(L"ShowNews", ShowNews);
    values.Text(L"NewsUrl", NewsUrl);
    values.Number(L"LogoffLinkedActionBySuspend", LogoffLinkedActionBySuspend);
    values.Number(L"LogonLinkedActionByWakeup", LogonLinkedActionByWakeup);
    values.Number(L"SkipLogoffLinkedActionByLogoff", SkipLogoffLinkedActionByLogoff);
    values.Number(L"LogonLinkedActionGroupPowerOn", LogonLinkedActionGroupPowerOn);
    values.Number(L"LogoffLinkedActionGroupPowerOff", LogoffLinkedActionGroupPowerOff);
    values.Number(L"LogoffLinkedActionGroupSuspend", LogoffLinkedActionGroupSuspend);
    values.Number(L"LogoffLinkedActionGroupHibernate", LogoffLinkedActionGroupHibernate);
    values.Number(L"PingTimeout", PingTimeout);
    values.Number(L"ActionThreads", ActionThreads);
    values.Number(L"FolderBarWidth", FolderBarWidth);
    values.Number(L"HostListViewStyle", HostListViewStyle);
    values.Text(L"HostListViewHeaderItems", HostListViewHeaderItems);
    values.Number(L"HostListViewSortItemIndex", HostListViewSortItemIndex);
    values.Number(L"HostListViewSortOrderAscent", HostListViewSortOrderAscent);
    values.Texts(L"CreateProcessMRU", history);
    values.Text(L"LogOutputFolder", LogOutputFolder, REG_EXPAND_SZ);
    values.Number(L"ActionLogMaxViewItems", ActionLogMaxViewItems);
    values.Number(L"ActionLogFileSizeLimitMB", ActionLogFileSizeLimitMB);
    values.Number(L"EnableActionLog", EnableActionLog);
    values.Number(L"HostListViewGroupingGroupSortItem", HostListViewGroupingGroupSortItem);
    values.Text(L"HostListViewGroupingCustomSortKey", HostListViewGroupingCustomSortKey);
    values.Number(L"HostListViewGroupingSortOrderAscent", HostListViewGroupingSortOrderAscent);
    if (values.Error()) return HResultFromWin32(values.Error());
    RegFlushKey(key.Get());
    return S_OK;
}
