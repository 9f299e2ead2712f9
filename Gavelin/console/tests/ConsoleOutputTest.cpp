/*
 * Checks how console text is encoded and written. EncodeConsoleText turns a wide string into
 * code-page bytes or raw UTF-16. CConsoleOutput writes through the handle given to SetHandle and
 * follows its Silent and Unicode flags, and it is also run with no usable standard output.
 */
#include "console/ConsoleOutput.h"

#include "harness/ConsoleHarness.h"
#include "support/TestPaths.h"

#include "base/ScopedHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleOutput, EncodesInTheCodePageOrAsUtf16)
{
    const std::wstring text = L"電源オン A\r\n";
    EXPECT_EQ(std::string("\x93\x64\x8C\xB9\x83\x49\x83\x93 A\r\n"), EncodeConsoleText(text, false, 932));
    EXPECT_EQ(std::string("\xE9\x9B\xBB\xE6\xBA\x90\xE3\x82\xAA\xE3\x83\xB3 A\r\n"),
              EncodeConsoleText(text, false, CP_UTF8));
    // With Unicode on, the code page is ignored: the bytes are the string's own UTF-16 units, two
    // per character, with no byte-order mark.
    const std::string utf16 = EncodeConsoleText(text, true, 932);
    ASSERT_EQ(text.size() * 2, utf16.size());
    EXPECT_EQ(0, memcmp(text.data(), utf16.data(), utf16.size()));
}

struct OutputCase {
    const char* Name;
    bool Silent;
    bool Unicode;
    std::string Expected;
};

TEST(ConsoleOutput, WritesToARedirectedHandleInEveryMode)
{
    const std::wstring text = L"ホスト1(SV1) 成功\r\n";
    std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    const OutputCase cases[] = {
        {"code page", false, false, EncodeConsoleText(text, false, GetConsoleOutputCP())},
        {"unicode through the file, not lost", false, true, utf16},
        {"silent", true, false, ""},
        {"silent unicode", true, true, ""},
    };
    for (const OutputCase& c : cases) {
        ScratchFolder folder;
        const std::wstring path = folder.Path(L"out.txt");
        {
            ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                                          nullptr));
            ASSERT_TRUE(file.IsValid());
            CConsoleOutput output;
            output.Silent = c.Silent;
            output.Unicode = c.Unicode;
            output.SetHandle(file.Get());
            output.Write(text);
        }
        EXPECT_EQ(c.Expected, ReadFileBytes(path)) << c.Name;
    }
}

TEST(ConsoleOutput, WritesNothingWithoutAStandardOutput)
{
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    CConsoleOutput output;
    output.Write(L"nowhere");  // must neither crash nor block
    // Both an invalid and a null standard handle are tried; the saved one is put back so later
    // tests still print.
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    output.Write(L"nowhere");
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

} // namespace
