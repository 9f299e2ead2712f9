// The three shipped senders as the programs see them: loaded from the sender folder, with their identities, texts
// in Japanese and English, and message exports.

#include "SenderTestSupport.h"

#include "config/MagicPacketSenderSetting.h"
#include "support/ResourceStrings.h"

#include "GavelinVersion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The language ids handed to the resource and message lookups; kJapanese is also the language that
// GetMessageText is expected to answer in, so its texts are compared with the Japanese column.
constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

TEST(ShippedSenders, AllThreeLoadWithTheirIdentities)
{
    ShippedSenders senders;
    struct Case {
        const wchar_t* id;
        const wchar_t* fileName;
        const wchar_t* displayName;
        const wchar_t* description;
        const wchar_t* englishDescription;
        const wchar_t* portWarning;  // string 1005, null when the plug-in has none
    } cases[] = {
        {kDirectHopId, L"MPSDirectHop.dll", L"Magic Packet Direct Broadcast",
         L"Magic Packet をサブネットへ直接ブロードキャストで送信する Magic Packet Sender です。",
         L"A Magic Packet Sender that broadcasts the Magic Packet directly on the host's subnet.",
         L"ポート番号は、1 から 65535 の間で指定してください。"},
        {kRelayHopId, L"MPSRelayHop.dll", L"Varud Ozurer Uvave Rodur",
         L"Magci Packet を Varud Ozurer Uvave Rodur 経由で送信する Magic Packet Sender です。",
         L"A Magic Packet Sender that sends the Magic Packet through Varud Ozurer Uvave Rodur.",
         L"ポート番号は、1 から 65535 の間で指定してください。"},
        {kWebHopId, L"MPSWebHop.dll", L"Magic Packet Web Forwarder",
         L"Magci Packet を Web 経由で送信する Magic Packet Sender です。",
         L"A Magic Packet Sender that sends the Magic Packet through the Web.", nullptr},
    };
    // ASSERT_NE ends the test when a sender is missing, printing the DLL's file name, because
    // every later check dereferences the pointer.
    for (const auto& c : cases) {
        CMagicPacketSender* sender = senders.Get(c.id);
        ASSERT_NE(sender, nullptr) << testing::PrintToString(std::wstring(c.fileName));
        EXPECT_NE(sender->SendPacket, nullptr);
        PLUGININFOW info = {};
        ASSERT_EQ(sender->QueryInfo(info), S_OK);
        EXPECT_EQ(PluginInfoText(info.FileName), c.fileName);
        EXPECT_EQ(PluginInfoText(info.DisplayName), c.displayName);
        EXPECT_EQ(PluginInfoText(info.Description), c.description);
        EXPECT_EQ(PluginInfoText(info.Copyright), L"Copyright (C) Tanwick");
        EXPECT_EQ(info.VersionMajor, static_cast<DWORD>(GAVELIN_VERSION_MAJOR));
        EXPECT_EQ(info.VersionMinor, static_cast<DWORD>(GAVELIN_VERSION_MINOR));

        // Strings 1003 and 1004 are read straight from the module resources in English, so the
        // English display name must equal the one QueryInfo gives. String 1005 is checked only
        // where the case has a port warning, which skips the web forwarder.
        HMODULE module = sender->Module.Get();
        EXPECT_EQ(StringInLanguage(module, 1004, kEnglish), c.englishDescription);
        EXPECT_EQ(StringInLanguage(module, 1003, kEnglish), c.displayName);
        if (c.portWarning) {
            EXPECT_EQ(StringInLanguage(module, 1005, kJapanese), c.portWarning);
            EXPECT_EQ(StringInLanguage(module, 1005, kEnglish), L"Specify a port number between 1 and 65535.");
        }
    }
    // A count of 3 fails as soon as any other DLL in the folder loads as a sender.
    EXPECT_EQ(senders.Manager().GetCount(), 3u) << "nothing else in the shipped sender folder";
}

TEST(ShippedSenders, TheDefaultSenderEntryFindsItsSender)
{
    // A fresh installation wakes every host through the default entry: its sender must be among the shipped ones.
    ShippedSenders senders;
    // A default-constructed settings list holds exactly one entry. Comparing its lookup with the
    // pointer for kDirectHopId proves both that the lookup succeeds and which sender the entry
    // names.
    const CMagicPacketSenderSettingList entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(senders.Manager().Lookup(entries[0].SenderId), nullptr);
    EXPECT_EQ(senders.Manager().Lookup(entries[0].SenderId), senders.Get(kDirectHopId));
}

TEST(ShippedSenders, MessageTexts)
{
    ShippedSenders senders;
    CMagicPacketSender* web = senders.Get(kWebHopId);
    CMagicPacketSender* relay = senders.Get(kRelayHopId);
    CMagicPacketSender* direct = senders.Get(kDirectHopId);
    // All three senders are needed below, so a missing one ends the test before any dereference.
    ASSERT_TRUE(web && relay && direct);

    // The forwarder's own codes, in the thread's language (Japanese here) and in English.
    struct Case {
        DWORD code;
        const wchar_t* japanese;
        const wchar_t* english;
    } cases[] = {
        {0xA0044EE9, L"指定されたURLの形式が不正です。\r\n", L"The format of the specified URL is invalid.\r\n"},
        {0xA0044EF3, L"要求されたリソースは一時的に移動されています。(HTTPステータス:302)\r\n",
         L"The requested resource has moved temporarily. (HTTP status: 302)\r\n"},
        {0xA0044F02, L"要求されたリソースはサーバにありません。。(HTTPステータス:410)\r\n",
         L"The requested resource is no longer on the server. (HTTP status: 410)\r\n"},
        {0xA0044F0C, L"予期せぬHTTPステータスを受け取りました。\r\n", L"An unexpected HTTP status was received.\r\n"},
    };
    for (const auto& c : cases) {
        // GetMessageText answers in Japanese. FormatMessageW with kEnglish reads the English entry
        // of the same message table in the DLL, and FORMAT_MESSAGE_IGNORE_INSERTS leaves any
        // insert markers as literal text.
        EXPECT_EQ(web->GetMessageText(static_cast<HRESULT>(c.code)), c.japanese) << std::hex << c.code;
        wchar_t english[512] = {};
        DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, web->Module.Get(),
                                 c.code, kEnglish, english, 512, nullptr);
        EXPECT_GT(n, 0u) << std::hex << c.code;
        EXPECT_EQ(std::wstring(english), c.english) << std::hex << c.code;
    }
    // Every code of the table has a text in both languages.
    for (DWORD code = 0xA0044EE8; code <= 0xA0044F0C; ++code) {
        // Runs from 0xA0044EE8 through 0xA0044F0C inclusive, which is 37 codes and 74 lookups in
        // all; a count of 0 from FormatMessageW means an entry is missing.
        for (WORD language : {kJapanese, kEnglish}) {
            wchar_t text[512] = {};
            EXPECT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, web->Module.Get(),
                                     code, language, text, 512, nullptr),
                      0u)
                << std::hex << code << " " << language;
        }
    }

    // Other codes: the system's text from every sender (the forwarder falls back to it).
    const std::wstring system = relay->GetMessageText(E_INVALIDARG);
    // E_INVALIDARG is not one of the forwarder's codes, so every sender must give the same
    // non-empty system text for it.
    EXPECT_FALSE(system.empty());
    EXPECT_EQ(direct->GetMessageText(E_INVALIDARG), system);
    EXPECT_EQ(web->GetMessageText(E_INVALIDARG), system);
    // The relay sender has no entry for the forwarder's code and answers with an empty string.
    EXPECT_EQ(relay->GetMessageText(static_cast<HRESULT>(0xA0044EE9)), L"") << "the forwarder's codes are its own";

    // The byte-counted size: a text that does not fit asks for its bytes and the terminator.
    WCHAR buffer[64];
    // The size is counted in bytes, so 10 bytes hold only 5 WCHARs. The 19-character text plus its
    // terminator makes 20 WCHARs, so GetMessage returns false and writes 40 back.
    DWORD size = 10;
    EXPECT_FALSE(web->GetMessage(0xA0044EE9, buffer, &size));
    EXPECT_EQ(size, (wcslen(L"指定されたURLの形式が不正です。\r\n") + 1) * sizeof(WCHAR));
}

} // namespace
