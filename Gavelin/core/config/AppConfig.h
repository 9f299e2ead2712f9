#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "base/CriticalSection.h"
#include "MagicPacketSenderSetting.h"

// The product keys below HKEY_CURRENT_USER; the settings are in their subkey "Settings".
constexpr const wchar_t* kProductKey2015 = L"SOFTWARE\\Tanwick\\Gavelin 2015";
constexpr const wchar_t* kProductKey2010 = L"SOFTWARE\\Tanwick\\Gavelin 2010";
constexpr const wchar_t* kSettingsKey2015 = L"SOFTWARE\\Tanwick\\Gavelin 2015\\Settings";

constexpr const wchar_t* kDefaultNewsUrl = L"https://www.tanwick.example/gavelin2015/news.rss";
constexpr const wchar_t* kDefaultLogOutputFolder = L"%LOCALAPPDATA%\\Tanwick\\Gavelin 2015\\LogFiles";

// The GUI keeps up to 15 action threads and saves its settings; the console runs at most two workers, always reads
// the 2015 key and never saves.
enum class AppConfigVariant { Gui, Console };

// Every setting as a plain value: copied whole and compared with ==, so that no setting can be left out of a copy.
// How each is stored is in the field table (AppConfigFields.h). Group masks: bit 0 = group A.
struct AppConfigValues {
    DWORD DatabaseType = 0;               // 0 the registry store, 1 a database (no store is built for it)
    std::wstring ConnectionString;
    DWORD StayTasktray = 0;
    DWORD IgnoreError = 0;
    DWORD SkipPowerOff = 0;
    DWORD SaveWindowPosition = 0;
    DWORD AutoRefresh = 0;                // milliseconds; 0 = no refresh
    DWORD AutorunDelay = 0;               // seconds
    DWORD WindowWidth = 0;
    DWORD WindowHeight = 0;
    LONG WindowPosX = 0;
    LONG WindowPosY = 0;
    DWORD ShowToolbar = 1;
    DWORD ShowStatusBar = 1;
    DWORD ShowFolderBar = 1;
    DWORD FolderBarWidth = 200;
    DWORD HostListViewStyle = 0;
    std::wstring HostListViewHeaderItems;
    LONG HostListViewSortItemIndex = -1;  // -1 = no sort column
    DWORD HostListViewSortOrderAscent = 1;
    DWORD ShowNews = 0;
    std::wstring NewsUrl = kDefaultNewsUrl;
    DWORD StartupBootGroups = 0;
    DWORD LogoffLinkedActionBySuspend = 0;
    DWORD LogonLinkedActionByWakeup = 0;
    DWORD SkipLogoffLinkedActionByLogoff = 0;
    DWORD LogonLinkedActionGroupPowerOn = 0;
    DWORD LogoffLinkedActionGroupPowerOff = 0;
    DWORD LogoffLinkedActionGroupSuspend = 0;
    DWORD LogoffLinkedActionGroupHibernate = 0;
    DWORD PingTimeout = 1000;             // milliseconds
    DWORD ActionThreads = 15;             // 2 in the console
    std::wstring LogOutputFolder = kDefaultLogOutputFolder;  // kept unexpanded
    DWORD ActionLogMaxViewItems = 1000;
    DWORD ActionLogFileSizeLimitMB = 10;
    DWORD EnableActionLog = 1;
    DWORD HostListViewGroupingGroupSortItem = 0;
    DWORD HostListViewGroupingSortOrderAscent = 1;
    std::wstring HostListViewGroupingCustomSortKey;
    std::vector<std::wstring> CreateProcessMRU;  // most recent first; CAppConfig writes it under Lock
    CMagicPacketSenderSettingList MagicPacketSenders;  // stored apart, as keys of their own

    bool operator==(const AppConfigValues&) const = default;
};

// The user's settings of the GUI and the console. Fields are read and written in place without the lock; Lock is
// held only while one object is copied into another and around the run-program history.
class CAppConfig : public AppConfigValues {
public:
    explicit CAppConfig(AppConfigVariant variant = AppConfigVariant::Gui);
    virtual ~CAppConfig() = default;

    // A snapshot: copies every setting and both lists while holding the source's lock, so that an action run can
    // take its own copy while the GUI may be assigning new settings to the source.
    CAppConfig(const CAppConfig& other);
    // Holds this object's lock (the destination's) while the settings are put in; the source is copied first under
    // its own lock. The variant of the destination stays.
    CAppConfig& operator=(const CAppConfig& other);

    // Reads the subkey "Settings" of productKey (below HKEY_CURRENT_USER). Only a key that cannot be opened fails
    // (a missing one gives 0x80070002 and changes nothing); values that are missing or malformed keep their field.
    // The console variant always reads kProductKey2015.
    HRESULT LoadFromRegistry(const wchar_t* productKey = kProductKey2015);
    // Writes every setting below kProductKey2015, whatever key the object was loaded from. E_NOTIMPL for the console.
    HRESULT SaveToRegistry() const;

    std::wstring GetConnectionString() const { return ConnectionString; }
    std::wstring GetNewsUrl() const { return NewsUrl; }
    std::wstring GetHostListViewHeaderItems() const { return HostListViewHeaderItems; }
    std::wstring GetLogOutputFolder() const { return LogOutputFolder; }
    std::wstring GetHostListViewGroupingCustomSortKey() const { return HostListViewGroupingCustomSortKey; }
    // A null pointer sets the empty text.
    void SetConnectionString(const wchar_t* text) { ConnectionString = text ? text : L""; }
    void SetNewsUrl(const wchar_t* text) { NewsUrl = text ? text : L""; }
    void SetHostListViewHeaderItems(const wchar_t* text) { HostListViewHeaderItems = text ? text : L""; }
    void SetLogOutputFolder(const wchar_t* text) { LogOutputFolder = text ? text : L""; }
    void SetHostListViewGroupingCustomSortKey(const wchar_t* text)
    {
        HostListViewGroupingCustomSortKey = text ? text : L"";
    }

    // The run-program history, copied under Lock.
    void GetCreateProcessMRU(std::vector<std::wstring>& list) const;
    // Replaces the history under Lock (the run-program dialog's write-back).
    void SetCreateProcessMRU(const std::vector<std::wstring>& list);

    AppConfigVariant Variant() const { return m_variant; }

    mutable CriticalSection Lock;

private:
    AppConfigVariant m_variant;
};
