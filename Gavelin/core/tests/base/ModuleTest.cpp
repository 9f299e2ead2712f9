/*
 * Tests CModule's load, export lookup, move and free. It also checks that LoadResourceString
 * searches only the modules registered with AddResourceModule, and stops finding a module's
 * strings once that module is removed.
 */
#include "base/Module.h"
#include "base/ResourceString.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(Module, LoadsLooksUpAndFrees)
{
    CModule module;
    FARPROC proc = nullptr;
    // Before any Load, GetProc answers E_FAIL rather than looking anything up.
    EXPECT_EQ(module.GetProc(L"GetTickCount", &proc), E_FAIL) << "nothing loaded";

    ASSERT_EQ(module.Load(L"kernel32.dll"), S_OK);
    ASSERT_EQ(module.GetProc(L"GetTickCount", &proc), S_OK);
    EXPECT_NE(proc, nullptr);
    EXPECT_EQ(module.GetProc(L"NoSuchExport", &proc), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));

    CModule moved(std::move(module));
    // After the move the source holds no module, so the Load of a missing file below runs on an
    // empty object.
    EXPECT_FALSE(module.IsValid());
    EXPECT_TRUE(moved.IsValid());
    EXPECT_TRUE(moved.Free());
    EXPECT_FALSE(moved.IsValid());

    EXPECT_EQ(module.Load(FixturePath(L"Missing.dll").c_str()), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

TEST(ResourceString, RegisteredModulesAreSearched)
{
    CModule fixture;
    // Loaded as a data file, so the fixture's strings can be read without running any of its code.
    ASSERT_EQ(fixture.Load(FixturePath(L"TextFixture.dll").c_str(), LOAD_LIBRARY_AS_DATAFILE), S_OK);
    EXPECT_EQ(LoadModuleString(fixture.Get(), 1001), L"フィクスチャの文字列");
    // A string id the module lacks gives an empty text.
    EXPECT_EQ(LoadModuleString(fixture.Get(), 9999), L"");

    EXPECT_EQ(LoadResourceString(1001), L"") << "the test program has no such string";
    AddResourceModule(fixture.Get());
    EXPECT_EQ(LoadResourceString(1001), L"フィクスチャの文字列");
    RemoveResourceModule(fixture.Get());
    EXPECT_EQ(LoadResourceString(1001), L"");
}

} // namespace
