/*
 * Moves the user's settings between a CAppConfig and the registry below HKEY_CURRENT_USER by
 * walking the field table from AppConfigFields. ReadSetting reads and corrects one field, and
 * WriteSetting writes it back. The magic packet sender list is loaded and saved apart, through
 * functions of its own. Lock is taken only around the run-program history and around copies
 * between objects, and assignment copies its source into a local first so that it holds one lock
 * at a time.
 */
#include "AppConfig.h"

#include "AppConfigFields.h"

#include "base/LastError.h"
#include "base/RegKeyEx.h"
#include "base/RegValueReader.h"
#include "base/RegValueWriter.h"

namespace {

// Each value missing or malformed leaves its field as it was.
void ReadSetting(const CRegValueReader& values, const AppConfigField& field, CAppConfig& config, bool console)
{
    const wchar_t* name = field.registryName;
    const bool raw = field.read == RegistryRead::Raw;
    switch (field.kind) {
    case SettingKind::Number:
    case SettingKind::Flag: {
        // The read starts from the field's present value, so a failed read leaves that value
        // untouched.
        DWORD value = config.*field.number;
        if (!(raw ? values.RawDwordIfValid(name, value) : values.DwordIfValid(name, value))) {
            // A missing AutoRefresh still goes through its rule: the default 0 means no refresh.
            if (field.rule == SettingRule::AutoRefresh) config.*field.number = 0;
            return;
        }
        switch (field.rule) {
        case SettingRule::None: break;
        // Anything but 1 reads as 0, so a stored 2 becomes 0.
        case SettingRule::DatabaseType: value = value == 1 ? 1 : 0; break;
        // Values up to 60 are taken as minutes and turned into milliseconds, and larger ones are
        // taken as milliseconds already: 5 becomes 300000, while 61 stays 61.
        case SettingRule::AutoRefresh: value = value <= 60 ? value * 60000 : value; break;
        case SettingRule::ActionThreads: {
            // The manager starts at most 15 workers, the console at most 2; 0 means as many as allowed.
            const DWORD most = console ? 2 : 15;
            // For the manager, 0 or 20 become 15; for the console, 0 or 7 become 2.
            if (value == 0 || value > most) value = most;
            break;
        }
        }
        config.*field.number = value;
        return;
    }
    case SettingKind::Signed:
        if (raw) values.RawDwordIfValid(name, config.*field.signedNumber);
        else values.DwordIfValid(name, config.*field.signedNumber);
        return;
    case SettingKind::Text:
    case SettingKind::ExpandText: values.StringIfValid(name, config.*field.text); return;
    case SettingKind::Texts: {
        std::vector<std::wstring> texts;
        // The history is read into a local list and moved in under Lock, so GetCreateProcessMRU
        // never copies a half-replaced list; a failed read keeps the old list.
        if (!values.MultiStringIfValid(name, texts)) return;
        ScopedLock lock(config.Lock);
        config.*field.texts = std::move(texts);
        return;
    }
    }
}

void WriteSetting(CRegValueWriter& values, const AppConfigField& field, const AppConfigValues& config,
                  const std::vector<std::wstring>& history)
{
    const wchar_t* name = field.registryName;
    switch (field.kind) {
    case SettingKind::Number:
    case SettingKind::Flag: {
        DWORD value = config.*field.number;
        // DatabaseType is written back as 0 or 1, by the same rule as on reading.
        if (field.rule == SettingRule::DatabaseType) value = value == 1 ? 1 : 0;
        values.Dword(name, value);
        return;
    }
    case SettingKind::Signed: values.Dword(name, config.*field.signedNumber); return;
    case SettingKind::Text: values.String(name, config.*field.text); return;
    // REG_EXPAND_SZ keeps the environment references unexpanded in the registry.
    case SettingKind::ExpandText: values.String(name, config.*field.text, REG_EXPAND_SZ); return;
    // The list is written from history, the copy SaveToRegistry took under Lock, not from the
    // field itself.
    case SettingKind::Texts: values.MultiString(name, history); return;
    }
}

} // namespace

CAppConfig::CAppConfig(AppConfigVariant variant) : m_variant(variant)
{
    // AppConfigValues defaults ActionThreads to 15, the manager's limit, so the console lowers it
    // to its own limit of 2.
    if (m_variant == AppConfigVariant::Console) ActionThreads = 2;
}

CAppConfig::CAppConfig(const CAppConfig& other) : m_variant(other.m_variant)
{
    ScopedLock lock(other.Lock);
    // Assigning through AppConfigValues copies the settings but not Lock, which belongs to
    // CAppConfig and stays this object's own.
    static_cast<AppConfigValues&>(*this) = other;
}

CAppConfig& CAppConfig::operator=(const CAppConfig& other)
{
    // Self-assignment returns before any copy is made.
    if (this == &other) return *this;
    // Taking the source's copy first means this never holds two settings locks at once, whichever way round two
    // threads assign.
    const CAppConfig copy(other);
    ScopedLock lock(Lock);
    static_cast<AppConfigValues&>(*this) = copy;
    return *this;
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
    // The console's key is chosen before the null check, so a console object reads its settings
    // even when passed null.
    if (console) productKey = kProductKey2015;
    if (!productKey) return E_POINTER;
    const std::wstring settingsKey = std::wstring(productKey) + L"\\Settings";
    CRegKeyEx key;
    LONG error = key.Open(HKEY_CURRENT_USER, settingsKey.c_str(), KEY_READ);
    if (error) return HResultFromWin32(error);

    CRegValueReader values(key);
    // Fields are read in table order and each read failure is dropped, so only opening the key can
    // fail the load.
    for (const AppConfigField& field : AppConfigFields()) ReadSetting(values, field, *this, console);
    // A failure of the sender entries leaves what the object held.
    LoadMagicPacketSenderSettings(MagicPacketSenders, settingsKey.c_str());
    return S_OK;
}

HRESULT CAppConfig::SaveToRegistry() const
{
    if (m_variant == AppConfigVariant::Console) return E_NOTIMPL;
    CRegKeyEx key;
    // Create opens the key, or makes it if it is missing.
    LONG error = key.Create(HKEY_CURRENT_USER, kSettingsKey2015, KEY_READ | KEY_WRITE);
    if (error) return HResultFromWin32(error);
    // The senders are saved first; if that fails, no setting value is written.
    HRESULT hr = SaveMagicPacketSenderSettings(MagicPacketSenders, kSettingsKey2015);
    if (FAILED(hr)) return hr;

    std::vector<std::wstring> history;
    GetCreateProcessMRU(history);
    CRegValueWriter values(key);
    for (const AppConfigField& field : AppConfigFields()) WriteSetting(values, field, *this, history);
    // The writer's error is checked once, after every field has been handed to it.
    if (values.Error()) return values.Result();
    // RegFlushKey writes the key's values to disk before returning; its result is not used.
    RegFlushKey(key.Get());
    return S_OK;
}
