/*
 * Tests the move from the 2010 edition to the 2015 one inside a scratch registry.
 * PrepareOldEdition writes a 2010 store with one folder and a changed PingTimeout.
 * MigrateOldEdition then runs with a loader of initial data, and the test checks its result,
 * whether the old key is gone, the saved 2015 settings and the 2015 folders. Unreadable makes the
 * new store's setup fail, which shows that the old key survives and a later run with Groups still
 * succeeds. Each test opens its own ScratchRegistry first.
 */
#include "app/Migration.h"
#include "TestData.h"
#include "config/AppConfig.h"
#include "model/GavelinData.h"
#include "model/RecordFields.h"
#include "support/RawRegistry.h"
#include "support/ScratchRegistry.h"

#include <gtest/gtest.h>

namespace {

// Loader of the initial group data, used both for the 2010 store and as the migration's loader for
// the 2015 store.
HRESULT Groups(CGavelinData& data)
{
    return LoadTestGroups(data, 26);
}

// Loader that fails on every call with ERROR_INVALID_DATA, so a store set up with it cannot
// initialise.
HRESULT Unreadable(CGavelinData&)
{
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
}

// A 2010 store holding one folder, and 2010 settings with one changed value.
GUID PrepareOldEdition()
{
    CGavelinRegistryDB old(kStoreVersion2010, Groups);
    EXPECT_EQ(S_OK, old.Initialize());
    CFolder folder;
    folder.FolderName = L"旧フォルダ";
    EXPECT_EQ(S_OK, old.AddFolder(folder));
    SetRawDword(L"SOFTWARE\\Tanwick\\Gavelin 2010\\Settings", L"PingTimeout", 4321);
    return folder.FolderId;
}

// Lists the folder names of the 2015 store, so they can be compared with the single folder written
// to the 2010 store.
std::vector<std::wstring> NewFolderNames()
{
    CGavelinRegistryDB store(kStoreVersion2015, Groups);
    std::vector<CFolder> folders;
    store.GetFolders(GUID_NULL, folders);
    std::vector<std::wstring> names;
    for (const CFolder& f : folders) names.push_back(f.FolderName);
    return names;
}

}  // namespace

TEST(Migration, MovesSettingsAndDataThenDeletesTheOldKey)
{
    ScratchRegistry registry;
    PrepareOldEdition();
    // Precondition: the 2010 settings must exist, or MigrateOldEdition would have nothing to move.
    ASSERT_TRUE(HasOldSettings());
    CAppConfig settings;
    MigrationResult result = MigrateOldEdition(settings, Groups);
    EXPECT_EQ(S_OK, result.hr);
    EXPECT_TRUE(result.oldKeyDeleted);
    EXPECT_FALSE(HasOldSettings());
    // A fresh object read from the 2015 product key, so the check sees what was stored rather than
    // what migration put into the settings passed in.
    CAppConfig saved;
    ASSERT_EQ(S_OK, saved.LoadFromRegistry(kProductKey2015));
    EXPECT_EQ(4321u, saved.PingTimeout);
    EXPECT_EQ(std::vector<std::wstring>{L"旧フォルダ"}, NewFolderNames());
}

TEST(Migration, AFailedDataImportKeepsTheOldKeyForTheNextStart)
{
    ScratchRegistry registry;
    PrepareOldEdition();
    CAppConfig settings;
    // The new store cannot be set up: its initial data does not read.
    MigrationResult failed = MigrateOldEdition(settings, Unreadable);
    // The loader's error comes back unchanged as result.hr.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), failed.hr);
    EXPECT_FALSE(failed.oldKeyDeleted);
    ASSERT_TRUE(HasOldSettings());

    // The next start tries again and succeeds: nothing of the old edition was lost.
    MigrationResult retried = MigrateOldEdition(settings, Groups);
    EXPECT_EQ(S_OK, retried.hr);
    EXPECT_TRUE(retried.oldKeyDeleted);
    EXPECT_EQ(std::vector<std::wstring>{L"旧フォルダ"}, NewFolderNames());
}

TEST(Migration, NoOldEditionNoMigration)
{
    // With an empty scratch registry, no 2010 settings are found.
    ScratchRegistry registry;
    EXPECT_FALSE(HasOldSettings());
}
