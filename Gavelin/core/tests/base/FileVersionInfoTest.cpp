/*
 * Tests CFileVersionInfo on three files: a library with a version resource, one without, and a
 * file that does not exist. It also checks that a failed Load drops everything read by an earlier
 * successful Load.
 */
#include "base/FileVersionInfo.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(FileVersionInfo, ReadsTheFixtureResource)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Load(FixturePath(L"TextFixture.dll").c_str()));
    EXPECT_EQ(info.GetStringValue(L"LegalCopyright"), L"Copyright (C) 2026 テスト株式会社");
    EXPECT_EQ(info.GetStringValue(L"FileVersion"), L"2.7.1828.45");
    // An absent string name gives an empty text rather than an error.
    EXPECT_EQ(info.GetStringValue(L"NoSuchValue"), L"");

    const VS_FIXEDFILEINFO* fixed = info.GetFixedFileInfo();
    ASSERT_NE(fixed, nullptr);
    // The fixed info packs the four parts of 2.7.1828.45 two to a DWORD, with the first part in
    // the high word: (2 << 16) | 7 and (1828 << 16) | 45.
    EXPECT_EQ(fixed->dwFileVersionMS, (2u << 16) | 7u);
    EXPECT_EQ(fixed->dwFileVersionLS, (1828u << 16) | 45u);
}

TEST(FileVersionInfo, FileWithoutVersionResource)
{
    CFileVersionInfo info;
    EXPECT_FALSE(info.Load(FixturePath(L"NoVersionFixture.dll").c_str()));
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(info.QueryStringValue(L"LegalCopyright", &value, &length));
    EXPECT_EQ(info.GetFixedFileInfo(), nullptr);

    EXPECT_FALSE(info.Load(FixturePath(L"Missing.dll").c_str()));
}

TEST(FileVersionInfo, AFailedLoadDropsTheOldBlock)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Load(FixturePath(L"TextFixture.dll").c_str()));
    // The second Load fails after the first succeeded, so any text still returned below would have
    // to come from the old block.
    EXPECT_FALSE(info.Load(FixturePath(L"NoVersionFixture.dll").c_str()));
    EXPECT_EQ(info.GetStringValue(L"LegalCopyright"), L"") << "no text of the previous file";
}

} // namespace
