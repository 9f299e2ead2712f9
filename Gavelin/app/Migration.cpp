/*
 * Moves the 2010 edition's settings and store into the current edition, and only then deletes the
 * old key. MigrateOldEdition loads the settings from the old key and saves them under the current
 * one. It then exports the old store and imports it into a freshly initialized new store. Each
 * step stops at the first failure and keeps that HRESULT.
 */
#include "Migration.h"

#include "base/RegKeyEx.h"
#include "config/AppConfig.h"
#include "model/GavelinData.h"
#include "model/RecordFields.h"

bool HasOldSettings()
{
    CRegKeyEx key;
    return key.Open(HKEY_CURRENT_USER, kProductKey2010, KEY_READ) == ERROR_SUCCESS;
}

HRESULT DeleteOldSettings()
{
    CRegKeyEx key;
    LONG error = key.Open(HKEY_CURRENT_USER, L"SOFTWARE\\Tanwick", KEY_READ | KEY_WRITE);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    // The parent is opened with KEY_WRITE so its subkey can be removed with everything below it.
    error = RegDeleteTreeW(key.Get(), L"Gavelin 2010");
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

MigrationResult MigrateOldEdition(CAppConfig& settings, const DefaultDataLoader& loader)
{
    MigrationResult result;
    result.hr = settings.LoadFromRegistry(kProductKey2010);
    if (FAILED(result.hr)) return result;
    result.hr = settings.SaveToRegistry();
    if (FAILED(result.hr)) return result;

    CGavelinData data;
    CGavelinRegistryDB oldStore(kStoreVersion2010);
    result.hr = oldStore.ExportAll(data);
    if (FAILED(result.hr)) return result;
    CGavelinRegistryDB newStore(kStoreVersion2015, loader);
    result.hr = newStore.Initialize();
    if (FAILED(result.hr)) return result;
    result.hr = newStore.ImportAll(data);
    if (FAILED(result.hr)) return result;

    // Only now is everything of the old edition in the new key: a failure above keeps the old key for another try.
    result.hr = DeleteOldSettings();
    // A failed deletion after a full move reports its HRESULT with oldKeyDeleted false.
    result.oldKeyDeleted = SUCCEEDED(result.hr);
    return result;
}
