#pragma once
#include <windows.h>

#include "store/GavelinRegistryDB.h"

class CAppConfig;

// What one attempt to move the 2010 edition's settings and data did.
struct MigrationResult {
    HRESULT hr = S_OK;          // the first failure, S_OK when both the settings and the data moved
    bool oldKeyDeleted = false;
};

// TRUE while the 2010 edition's key exists (HKCU "SOFTWARE\Tanwick\Gavelin 2010").
bool HasOldSettings();
// Moves the 2010 settings into settings (and saves them under the 2015 key) and the 2010 store into a 2015 store built
// with loader. The old key goes only when both succeeded; otherwise it stays for the next start to try again.
MigrationResult MigrateOldEdition(CAppConfig& settings, const DefaultDataLoader& loader);
// Deletes the 2010 key with everything below it.
HRESULT DeleteOldSettings();
