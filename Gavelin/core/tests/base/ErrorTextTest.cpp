/*
 * Tests how GetErrorText finds a code's text. The program's own codes come from the resource
 * library, and any other code comes from the system's messages, which are also used when the
 * library is missing or lacks the message. A text keeps its trailing CR LF, a text over the length
 * limit is refused, and every failed lookup leaves the caller's string unchanged.
 * FormatErrorMessage follows the size-query convention, answering ERROR_MORE_DATA with the bytes
 * it needs.
 */
#include "base/ErrorText.h"

#include "model/ResultCodes.h"

#include "support/TestPaths.h"

#include <wininet.h>

#include <gtest/gtest.h>

namespace {

// Message ids of the fixture's table (warning severity, customer bit, facility 9).
constexpr DWORD kFixtureShort = 0xA0090001;
// These two texts are 300 and 600 characters long, on either side of GetErrorText's length limit.
constexpr DWORD kFixture300 = 0xA0090002;
constexpr DWORD kFixture600 = 0xA0090003;

// Strips the trailing line break so that a text can be compared with a plain literal.
std::wstring Trimmed(std::wstring text)
{
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

TEST(ErrorText, OwnCodesComeFromTheResourceLibrary)
{
    const std::wstring library = BinPath(kGavelinResourceLibrary);
    struct Case {
        HRESULT code;
        const wchar_t* text;
    } cases[] = {
        {S_ACTION_SKIPPED, L"ホストの電源がオフのため、操作をスキップしました。"},
        {E_MODULE_NOT_ASSIGNED, L"ホストに電源モジュールが設定されていません。"},
        {E_HOST_NAME_EXISTS, L"同じフォルダーに同じ表示名のホストが既に存在します。"},
        {E_ASSET_INFO_INVALID, L"資産情報の形式が正しくありません。"},
    };
    for (const auto& c : cases) {
        std::wstring text;
        ASSERT_TRUE(GetErrorText(c.code, text, library.c_str())) << std::hex << c.code;
        EXPECT_EQ(Trimmed(text), c.text);
        // The last two characters must be CR LF, which is why the expected literals are only ever
        // compared with Trimmed text.
        EXPECT_EQ(text.substr(text.size() - 2), L"\r\n") << "the platform's line break is kept";
    }
    // Every code of the block has a text.
    for (DWORD code = 0xA0042711; code <= 0xA0042720; ++code) {
        std::wstring text;
        // There are sixteen codes, 0xA0042711 through 0xA0042720, and each one must resolve to
        // some text.
        EXPECT_TRUE(GetErrorText(code, text, library.c_str())) << std::hex << code;
    }
}

TEST(ErrorText, FallsBackToTheSystem)
{
    std::wstring system;
    ASSERT_TRUE(GetErrorText(E_ACCESSDENIED, system));
    EXPECT_FALSE(system.empty());

    const std::wstring library = BinPath(kGavelinResourceLibrary);
    std::wstring text;
    // The library has no text for E_ACCESSDENIED, so the result must equal the system's text read
    // just above.
    ASSERT_TRUE(GetErrorText(E_ACCESSDENIED, text, library.c_str())) << "a module without the message";
    EXPECT_EQ(text, system);
    ASSERT_TRUE(GetErrorText(E_ACCESSDENIED, text, L"NoSuchLibrary.dll")) << "a module that cannot be loaded";
    EXPECT_EQ(text, system);

    text = L"unchanged";
    // With no text from either source, the result is false and the string keeps its old content.
    EXPECT_FALSE(GetErrorText(0xA0097777, text, library.c_str())) << "a code nobody knows";
    EXPECT_EQ(text, L"unchanged");
}

TEST(ErrorText, WinInetCodesAreLookedUpByTheirLowWord)
{
    // 0x80072EE2 is ERROR_INTERNET_TIMEOUT (12002). Whatever source answers, it is the text of 12002, the same as
    // the system gives for the plain Win32 code.
    std::wstring text;
    ASSERT_TRUE(GetErrorText(HRESULT_FROM_WIN32(ERROR_INTERNET_TIMEOUT), text));
    std::wstring direct;
    DWORD bytes = 0;
    // Called with no buffer and zero bytes, FormatErrorMessage only answers ERROR_MORE_DATA with
    // the size needed. That size must equal GetErrorText's text plus one terminator, which shows
    // both calls reached the same message.
    EXPECT_EQ(FormatErrorMessage(HRESULT_FROM_WIN32(ERROR_INTERNET_TIMEOUT), nullptr, &bytes, nullptr),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(bytes, (text.size() + 1) * sizeof(wchar_t));
}

TEST(ErrorText, LengthLimits)
{
    const std::wstring fixture = FixturePath(L"TextFixture.dll");
    std::wstring text;
    ASSERT_TRUE(GetErrorText(kFixtureShort, text, fixture.c_str()));
    EXPECT_EQ(Trimmed(text), L"フィクスチャのメッセージです。");

    ASSERT_TRUE(GetErrorText(kFixture300, text, fixture.c_str())) << "a 300-character text fits";
    EXPECT_EQ(Trimmed(text).size(), 300u);

    text = L"unchanged";
    EXPECT_FALSE(GetErrorText(kFixture600, text, fixture.c_str())) << "a 600-character text does not";
    EXPECT_EQ(text, L"unchanged");

    // FormatErrorMessage itself reports the bytes the text and its terminator need.
    wchar_t small[8] = {};
    // The buffer gives only 8 characters of room, far short of the 600-character text.
    DWORD bytes = sizeof(small);
    EXPECT_EQ(FormatErrorMessage(kFixture600, small, &bytes, fixture.c_str()), static_cast<DWORD>(ERROR_MORE_DATA));
    // The reported size covers 600 characters, 2 for the CR LF and 1 for the terminator: (600 + 2
    // + 1) × 2 = 1206 bytes.
    EXPECT_EQ(bytes, (600u + 2 + 1) * sizeof(wchar_t));
    // The buffer is sized from the reported bytes, so FormatErrorMessage succeeds with the very
    // text that GetErrorText refused.
    std::wstring big(bytes / sizeof(wchar_t), L'\0');
    EXPECT_EQ(FormatErrorMessage(kFixture600, big.data(), &bytes, fixture.c_str()), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Trimmed(big.c_str()).size(), 600u);
}

} // namespace
