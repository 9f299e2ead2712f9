/*
 * Tests the file frame of the data serializer and the DOM helpers beneath it. They cover the
 * version check on load, failure codes for unreadable and foreign files, the exact bytes of a
 * save, round trips of awkward texts and file names, and that failed saves leave the old file and
 * no extra files behind. Each fixture test initializes COM through m_com and works in the scratch
 * folder m_folder. Files are written and read as raw bytes with the XmlTestFiles helpers, then
 * loaded or saved with a fresh CGavelinDataXmlSerializer. The last test calls the Xml* free
 * functions directly to pin down their S_OK, S_FALSE and error answers.
 */
#include "DataExpectations.h"
#include "XmlTestFiles.h"
#include "base/ScopedComInit.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"
#include "xml/GavelinDataXmlSerializer.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order and destroyed in reverse, so COM is up before the scratch
// folder exists and is still up while it goes away.
class XmlFileFrame : public testing::Test {
protected:
    ScopedComInit m_com;
    ScratchFolder m_folder;
};

// Builds a minimal data file with one host named "h" and every section present. versionAttribute
// is pasted right after the root name, so it must begin with a blank or be empty; for example "
// version=\"2.5\"" gives <Gavelin version="2.5">, and "" gives a root with no version at all.
std::string DataFileWithVersion(const char* versionAttribute)
{
    return FormatA("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Gavelin%s><Settings><ExportKey/><Hosts><Host>"
                   "<HostName>h</HostName></Host></Hosts><Folders/><Groups/><Networks/><ExternalPrograms/><Assets/>"
                   "</Settings></Gavelin>\n",
                   versionAttribute);
}

// The major part lands in the high 16 bits and the minor in the low 16, and the minor is read as a
// number, so "3.1", "3.01" and "3.001" all give 0x30001. The "65537.2" case shows that a major
// above 65535 keeps only its low 16 bits. Empty, non-numeric or null text gives 0.
TEST(XmlVersion, ReadsMajorAndMinorAsNumbers)
{
    struct Case {
        const wchar_t* text;
        DWORD number;
    } cases[] = {
        {L"3.00", 0x30000}, {L"3.1", 0x30001}, {L"3.01", 0x30001}, {L"3.001", 0x30001}, {L"3", 0x30000},
        {L"2.5", 0x20005},  {L"", 0},          {L"abc", 0},        {L"65537.2", 0x10002},
    };
    for (const auto& c : cases) EXPECT_EQ(XmlVersionNumber(c.text), c.number) << c.text;
    EXPECT_EQ(XmlVersionNumber(nullptr), 0u);
}

// The accepted range is 2.00 to 3.00 inclusive, so "3.01", just above it, is refused. A missing or
// non-numeric version is refused the same way as "1.99".
TEST_F(XmlFileFrame, DataFileVersionsOutsideTwoToThreeAreRefused)
{
    struct Case {
        const char* attribute;
        HRESULT result;
    } cases[] = {
        {" version=\"2.00\"", S_OK},
        {" version=\"2.5\"", S_OK},
        {" version=\"3.00\"", S_OK},
        {" version=\"3\"", S_OK},
        {" version=\"1.99\"", E_FILE_VERSION_NOT_SUPPORTED},
        {" version=\"3.01\"", E_FILE_VERSION_NOT_SUPPORTED},
        {" version=\"three\"", E_FILE_VERSION_NOT_SUPPORTED},
        {"", E_FILE_VERSION_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        // Every case reuses one path; WriteBytes creates the file anew each time, so no case sees
        // the previous case's file.
        std::wstring path = m_folder.Path(L"v.gvdata");
        ASSERT_TRUE(WriteBytes(path, DataFileWithVersion(c.attribute)));
        CGavelinData data;
        CGavelinDataXmlSerializer serializer;
        EXPECT_EQ(serializer.LoadFromFile(path.c_str(), data), c.result);
        // Nothing is read before the version is accepted.
        EXPECT_EQ(data.Hosts.size(), c.result == S_OK ? 1u : 0u);
    }
}

// A missing file, text without markup, an empty file, a truncated file and a file with a bad
// element name all give the same E_FAIL, not separate codes, and none of them puts anything into
// the data.
TEST_F(XmlFileFrame, UnreadableFilesFailAlike)
{
    ASSERT_TRUE(WriteBytes(m_folder.Path(L"not-xml.gvdata"), "Gavelin,3.00\r\nno markup here\r\n"));
    ASSERT_TRUE(WriteBytes(m_folder.Path(L"empty.gvdata"), ""));
    for (const std::wstring& path : {m_folder.Path(L"missing.gvdata"), m_folder.Path(L"not-xml.gvdata"),
                                     m_folder.Path(L"empty.gvdata"), XmlFixture(L"data-truncated.gvdata"),
                                     XmlFixture(L"data-invalid-name.gvdata")}) {
        CGavelinData data;
        CGavelinDataXmlSerializer serializer;
        EXPECT_EQ(serializer.LoadFromFile(path.c_str(), data), E_FAIL) << path;
        EXPECT_TRUE(data.Hosts.empty() && data.Folders.empty() && data.Groups.empty());
    }
}

// A file that is not ours must fail: a caller that imports on success would otherwise replace the whole store with
// an empty container.
TEST_F(XmlFileFrame, ForeignRootFailsAndChangesNothing)
{
    // The data is filled in first, so the test can tell whether a failing load clears or replaces
    // what the caller already holds.
    CGavelinData data;
    data.Hosts.resize(1);
    data.Hosts[0].HostName = L"kept";
    CGavelinDataXmlSerializer serializer;
    // A well-formed file with another root gives E_XML_INVALID_DATA, not the E_FAIL of unreadable
    // files.
    EXPECT_EQ(serializer.LoadFromFile(XmlFixture(L"data-wrong-root.gvdata").c_str(), data), E_XML_INVALID_DATA);
    ASSERT_EQ(data.Hosts.size(), 1u);
    EXPECT_EQ(data.Hosts[0].HostName, L"kept");
}

// Pins the saved format: a declaration with standalone="yes", CRLF line ends, one tab per nesting
// level, self-closed empty elements, and the sections always in the order ExportKey, Hosts,
// Folders, Groups, Networks, ExternalPrograms, Assets, even when they are empty.
TEST_F(XmlFileFrame, SavedFileHasDeclarationRootAndIndentationBetweenElementsOnly)
{
    CGavelinData data;
    CGroup group;
    group.GroupId = Id(L"{33333333-0000-0000-0000-000000000001}");
    group.GroupName = L"Aグループ";
    group.GroupFlag = 1;
    data.Groups.push_back(group);
    std::wstring path = m_folder.Path(L"layout.gvdata");
    CGavelinDataXmlSerializer serializer;
    ASSERT_EQ(serializer.SaveToFile(path.c_str(), data), S_OK);

    // The file starts directly with "<?xml", with no byte order mark. The non-ASCII part of the
    // group name is written here as its UTF-8 byte escapes, because the comparison is on bytes.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
        "<Gavelin version=\"3.00\">\r\n"
        "\t<Settings>\r\n"
        "\t\t<ExportKey/>\r\n"
        "\t\t<Hosts/>\r\n"
        "\t\t<Folders/>\r\n"
        "\t\t<Groups>\r\n"
        "\t\t\t<Group>\r\n"
        "\t\t\t\t<GroupId>{33333333-0000-0000-0000-000000000001}</GroupId>\r\n"
        "\t\t\t\t<Comment/>\r\n"
        "\t\t\t\t<GroupName>A\xE3\x82\xB0\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\x97</GroupName>\r\n"
        "\t\t\t\t<GroupFlag>1</GroupFlag>\r\n"
        "\t\t\t</Group>\r\n"
        "\t\t</Groups>\r\n"
        "\t\t<Networks/>\r\n"
        "\t\t<ExternalPrograms/>\r\n"
        "\t\t<Assets/>\r\n"
        "\t</Settings>\r\n"
        "</Gavelin>\r\n";
    // The comparison is byte for byte, so any change in whitespace, line ends or element order
    // fails it.
    EXPECT_EQ(ReadBytes(path), expected);
}

// Each text goes into both Comment and DisplayName of its own host. A round trip must keep markup
// characters, leading and trailing blanks, a lone CR as well as CRLF and LF, tabs, a surrogate
// pair and a single blank, and must not decode an entity-like text a second time.
TEST_F(XmlFileFrame, TextsSurviveSaveAndLoadExactly)
{
    const wchar_t* texts[] = {
        L"<a & b> \"quoted\" 'single' ]]>",
        L"  leading and trailing blanks  ",
        L"CR LF\r\nLF\nCR\rend",
        L"\ttabs\t",
        L"日本語のコメント 𠮷",  // a character outside the basic plane
        L" ",
        L"&amp; is not decoded twice",
    };
    CGavelinData data;
    for (const wchar_t* text : texts) {
        CHost host;
        host.Comment = text;
        host.DisplayName = text;
        data.Hosts.push_back(host);
    }
    std::wstring path = m_folder.Path(L"texts.gvdata");
    CGavelinDataXmlSerializer serializer;
    ASSERT_EQ(serializer.SaveToFile(path.c_str(), data), S_OK);
    CGavelinData loaded;
    ASSERT_EQ(serializer.LoadFromFile(path.c_str(), loaded), S_OK);
    // Hosts come back in save order, so index i still belongs to texts[i].
    ASSERT_EQ(loaded.Hosts.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(loaded.Hosts[i].Comment, texts[i]);
        EXPECT_EQ(loaded.Hosts[i].DisplayName, texts[i]);
    }
}

// What the file cannot carry fails the save before the file is touched: the old file stays byte for byte and no
// temporary file is left beside it.
TEST_F(XmlFileFrame, FailedSaveLeavesTheOldFile)
{
    const std::wstring path = m_folder.Path(L"old.gvdata");
    const std::string old = "<?xml version=\"1.0\"?><Gavelin version=\"3.00\"><Settings/></Gavelin>";
    // Each case puts one bad value into either the host comment or an asset property name, while
    // the other stays valid (an empty comment or the name "ok"). That way each save fails for one
    // reason only.
    struct Case {
        const wchar_t* what;
        std::wstring comment;
        std::wstring propertyName;
    } cases[] = {
        {L"control character", std::wstring(L"bell\x07"), L"ok"},
        {L"unpaired surrogate", std::wstring(1, wchar_t(0xD800)), L"ok"},
        {L"U+FFFF", std::wstring(1, wchar_t(0xFFFF)), L"ok"},
        {L"blank in a property name", L"", L"a b"},
        {L"property name starting with a digit", L"", L"1x"},
        {L"empty property name", L"", L""},
        {L"markup as property name", L"", L"<x>"},
        {L"prefixed property name", L"", L"ns:name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what);
        // The old file is written again before each case, so a case that damaged it cannot hide
        // the result of the next one.
        ASSERT_TRUE(WriteBytes(path, old));
        CGavelinData data;
        data.Hosts.resize(1);
        data.Hosts[0].Comment = c.comment;
        data.Assets.resize(1);
        data.Assets[0].Properties[c.propertyName] = L"value";
        CGavelinDataXmlSerializer serializer;
        EXPECT_EQ(serializer.SaveToFile(path.c_str(), data), E_XML_INVALID_DATA);
        EXPECT_EQ(ReadBytes(path), old);
        // ListFolder joins names with "|", so the exact string "old.gvdata" means the folder holds
        // that one file and no leftover temporary file.
        EXPECT_EQ(ListFolder(m_folder.Path()), L"old.gvdata");
    }
}

// Covers two ways the final replace can fail: the target is held open by another handle, and the
// target folder does not exist.
TEST_F(XmlFileFrame, SaveThatCannotReplaceTheFileLeavesItAndNoTemporaryFile)
{
    const std::wstring path = m_folder.Path(L"busy.gvdata");
    const std::string old = "old contents";
    ASSERT_TRUE(WriteBytes(path, old));
    CGavelinData data;
    data.Hosts.resize(3);
    CGavelinDataXmlSerializer serializer;
    {
        // Another program holds the file open without letting it be replaced.
        ScopedHandle other(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
        // The handle grants read and write sharing but not delete sharing, and it is closed at the
        // end of the block, before the old contents are compared.
        ASSERT_TRUE(other.IsValid());
        // Only some failure is required here, not a particular code.
        EXPECT_TRUE(FAILED(serializer.SaveToFile(path.c_str(), data)));
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ListFolder(m_folder.Path()), L"busy.gvdata");

    // A missing folder must give exactly HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), and nothing may
    // appear in the scratch folder either.
    EXPECT_EQ(serializer.SaveToFile(m_folder.Path(L"no such folder\\a.gvdata").c_str(), data),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(ListFolder(m_folder.Path()), L"busy.gvdata");
}

TEST_F(XmlFileFrame, PathsWithJapaneseAndUrlCharactersWork)
{
    CGavelinData data;
    data.Hosts.resize(1);
    data.Hosts[0].HostName = L"pc";
    // Each name holds characters that carry meaning in a URL (percent escapes, '#', ';', '&', '=')
    // or lie outside ASCII. Save and load must both reach the file by its literal name; for
    // example "a%20b" must not turn into "a b".
    for (const wchar_t* name : {L"データ #1 100%.gvdata", L"a%20b.gvdata", L"x;y&z=1.gvdata"}) {
        std::wstring path = m_folder.Path(name);
        CGavelinDataXmlSerializer serializer;
        ASSERT_EQ(serializer.SaveToFile(path.c_str(), data), S_OK) << name;
        CGavelinData loaded;
        EXPECT_EQ(serializer.LoadFromFile(path.c_str(), loaded), S_OK) << name;
        ASSERT_EQ(loaded.Hosts.size(), 1u);
        EXPECT_EQ(loaded.Hosts[0].HostName, L"pc");
    }
}

// The contract of the DOM helpers: "not found" answers S_FALSE and leaves the output as it was, an
// invalid XML name gives E_XML_INVALID_DATA, and a null document or node gives E_POINTER.
TEST_F(XmlFileFrame, DomFunctionsAnswerNothingFoundWithSFalseAndLeaveTheOutput)
{
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(XmlCreateDocument(document), S_OK);
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(XmlCreateElement(document.Get(), L"Root", root), S_OK);
    ASSERT_EQ(XmlAppendChild(document.Get(), root.Get()), S_OK);
    ASSERT_EQ(XmlSetAttribute(document.Get(), root.Get(), L"version", L"1"), S_OK);
    // The second set replaces the value, which the read of "version" below confirms as "2".
    ASSERT_EQ(XmlSetAttribute(document.Get(), root.Get(), L"version", L"2"), S_OK);  // replaces
    ASSERT_EQ(XmlAppendTextElement(document.Get(), root.Get(), L"Name", L"first"), S_OK);
    // There are now two Name children; XmlGetChildText answers with the first, "first".
    ASSERT_EQ(XmlAppendTextElement(document.Get(), root.Get(), L"Name", L"second"), S_OK);
    // The largest DWORD comes back as plain decimal text, "4294967295".
    ASSERT_EQ(XmlAppendNumberElement(document.Get(), root.Get(), L"Number", 4294967295u), S_OK);

    // A sentinel value, so the test can see that an S_FALSE answer left the output alone.
    std::wstring text = L"untouched";
    EXPECT_EQ(XmlGetChildText(root.Get(), L"Missing", text), S_FALSE);
    EXPECT_EQ(text, L"untouched");
    EXPECT_EQ(XmlGetAttribute(root.Get(), L"missing", text), S_FALSE);
    EXPECT_EQ(text, L"untouched");
    EXPECT_EQ(XmlGetChildText(root.Get(), L"Name", text), S_OK);
    EXPECT_EQ(text, L"first");
    EXPECT_EQ(XmlGetChildText(root.Get(), L"Number", text), S_OK);
    EXPECT_EQ(text, L"4294967295");
    EXPECT_EQ(XmlGetAttribute(root.Get(), L"version", text), S_OK);
    EXPECT_EQ(text, L"2");

    EXPECT_EQ(XmlAppendTextElement(document.Get(), root.Get(), L"a b", L"x"), E_XML_INVALID_DATA);
    EXPECT_EQ(XmlSetAttribute(document.Get(), root.Get(), L"1x", L"x"), E_XML_INVALID_DATA);
    EXPECT_EQ(XmlGetNodeText(nullptr, text), E_POINTER);
    EXPECT_EQ(XmlAppendTextElement(nullptr, root.Get(), L"Name", L"x"), E_POINTER);
    ComPtr<IXMLDOMNode> found;
    EXPECT_EQ(XmlSelectSingleNode(nullptr, L"/Root", found), E_POINTER);
}

} // namespace
