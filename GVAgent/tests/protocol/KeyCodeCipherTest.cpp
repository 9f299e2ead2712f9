#include "agent/Base64.h"
#include "agent/KeyCodeCipher.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Test, EncodesWithLineBreaksEvery76Characters)
{
    struct Case {
        std::vector<BYTE> bytes;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{'f'}, "Zg=="},
        {{'f', 'o'}, "Zm8="},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{0xFB, 0xFF}, "+/8="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
        EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
    }
    // 57 bytes make exactly one line of 76 characters: no break at the end; 58 bytes begin a second line.
    std::string one = EncodeBase64(std::vector<BYTE>(57, 0));
    EXPECT_EQ(one.size(), 76u);
    EXPECT_EQ(one.find('\r'), std::string::npos);
    std::string two = EncodeBase64(std::vector<BYTE>(58, 0));
    EXPECT_EQ(two.substr(76, 2), "\r\n");
    EXPECT_EQ(two.size(), 76u + 2 + 4);
}

TEST(Base64Test, DecodingSkipsWhatIsOutsideTheAlphabet)
{
    EXPECT_EQ(DecodeBase64("Zm9v\r\nYmFy"), (std::vector<BYTE>{'f', 'o', 'o', 'b', 'a', 'r'}));
    EXPECT_EQ(DecodeBase64(" Z m 9 v * "), (std::vector<BYTE>{'f', 'o', 'o'}));
    EXPECT_TRUE(DecodeBase64("===").empty());
}

// Stored forms computed independently (MD5 of the name, DES-CBC with a zero IV, Base64), as existing installations
// hold them.
TEST(KeyCodeCipherTest, StoredFormMatchesExistingInstallations)
{
    struct Case {
        const wchar_t* keyCode;
        const wchar_t* stored;
    } cases[] = {
        {L"secret", L"rH5/n5q1ngk="},
        {L"", L"ozskAP+ZIP8="},
        {L"鍵コード", L"XZ9/yvtJdORj4BmphGKEBA=="},  // in code page 932, the tests' ANSI code page
    };
    for (const Case& c : cases) {
        std::wstring stored;
        ASSERT_EQ(EncipherKeyCode(L"GAVELIN-HOST", c.keyCode, stored), S_OK);
        EXPECT_EQ(stored, c.stored);
        std::wstring keyCode = L"unchanged";
        ASSERT_EQ(DecipherKeyCode(L"GAVELIN-HOST", c.stored, keyCode), S_OK);
        EXPECT_EQ(keyCode, c.keyCode);
    }
}

TEST(KeyCodeCipherTest, LongKeyCodesSpanSeveralLines)
{
    std::wstring keyCode(128, L'x');
    std::wstring stored;
    ASSERT_EQ(EncipherKeyCode(L"GAVELIN-HOST", keyCode, stored), S_OK);
    EXPECT_EQ(stored.substr(76, 2), L"\r\n");
    std::wstring back;
    ASSERT_EQ(DecipherKeyCode(L"GAVELIN-HOST", stored, back), S_OK);
    EXPECT_EQ(back, keyCode);
}

TEST(KeyCodeCipherTest, OnlyTheSameComputerNameDeciphers)
{
    std::wstring stored;
    ASSERT_EQ(EncipherKeyCode(L"GAVELIN-HOST", L"secret", stored), S_OK);
    std::wstring keyCode;
    EXPECT_TRUE(FAILED(DecipherKeyCode(L"OTHER-HOST", stored, keyCode)));
    // Damaged values: nothing to decipher, a cut block.
    EXPECT_TRUE(FAILED(DecipherKeyCode(L"GAVELIN-HOST", L"", keyCode)));
    EXPECT_TRUE(FAILED(DecipherKeyCode(L"GAVELIN-HOST", L"!!!!", keyCode)));
    EXPECT_TRUE(FAILED(DecipherKeyCode(L"GAVELIN-HOST", L"rH5/n5q1", keyCode)));
}

} // namespace
