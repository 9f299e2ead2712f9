/*
 * Tests ScanXmlProlog, which reads the raw bytes before the root element and reports whether they
 * hold a document type declaration. It also tests the loads that refuse such files. The scan test
 * feeds UTF-8, UTF-16 in both byte orders with and without a mark, and unsupported encodings. It
 * also feeds every prefix of the positive cases with the final flag false. The fixture tests write
 * files into a scratch folder. They check that both serializers and XmlLoadFileWithoutDocumentType
 * refuse a declared file with E_XML_INVALID_DATA and leave the target unchanged, while the same
 * content without the declaration loads.
 */
#include "XmlTestFiles.h"
#include "base/ScopedComInit.h"
#include "config/AppConfig.h"
#include "xml/AppConfigXmlSerializer.h"
#include "xml/GavelinDataXmlSerializer.h"
#include "xml/XmlDom.h"
#include "xml/XmlPrologCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Widens each ASCII byte into two bytes, with the zero first for big endian and second for little
// endian; for example "<" becomes 00 3C big endian. With mark set, the matching byte order mark
// comes first. Only ASCII input gives valid UTF-16 here.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark)
{
    std::string bytes;
    if (mark) bytes += bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char c : ascii) {
        bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return bytes;
}

// The declaration shared by the cases; it ends in LF, so the next part starts on its own line.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A data file whose one host name is an entity: referenced ten thousand times, a hundred kilobytes of text stand for a
// gigabyte. With `declared` false the same file carries the text itself once.
std::string EntityFile(bool declared)
{
    const std::string big(100000, 'x');
    std::string file = kDeclaration;
    // The internal subset holds the 100000 characters once, as the replacement text of entity "a".
    if (declared) file += "<!DOCTYPE Gavelin [ <!ENTITY a \"" + big + "\"> ]>\n";
    file += "<Gavelin version=\"3.00\"><Settings><ExportKey/><Hosts><Host><HostName>";
    if (declared) {
        for (int i = 0; i < 10000; ++i) file += "&a;";
    } else {
        // The twin holds the same 100000 characters once as literal text, which the twin load
        // checks as the length of the host name.
        file += big;
    }
    file += "</HostName></Host></Hosts><Folders/><Groups/><Networks/><ExternalPrograms/><Assets/></Settings>"
            "</Gavelin>\n";
    return file;
}

}  // namespace

// The verdicts are DocumentType, NoDocumentType, Unreadable and NeedMore. The keyword is matched
// without regard to case and is found after comments and processing instructions, but not inside a
// comment or inside CDATA within the root. UCS-4 and EBCDIC starts are Unreadable. Empty input,
// input without markup, and a prolog that ends inside an open comment are NoDocumentType when the
// input is complete.
TEST(XmlPrologCheck, FindsADocumentTypeBeforeTheRootInEveryEncodingItReads)
{
    const std::string root = "<Gavelin version=\"3.00\"/>";
    const std::string doctype = "<!DOCTYPE Gavelin [<!ENTITY a \"b\">]>";
    const struct Case {
        const char* what;
        std::string bytes;
        XmlPrologVerdict verdict;
    } cases[] = {
        {"declaration and root", kDeclaration + root, XmlPrologVerdict::NoDocumentType},
        {"document type", kDeclaration + doctype + root, XmlPrologVerdict::DocumentType},
        {"document type first", doctype + root, XmlPrologVerdict::DocumentType},
        {"lower case", std::string(kDeclaration) + "<!doctype Gavelin>" + root, XmlPrologVerdict::DocumentType},
        {"after a comment and a PI", std::string(kDeclaration) + "<!-- <Gavelin> -->\n<?pi x?>" + doctype + root,
         XmlPrologVerdict::DocumentType},
        {"only inside a comment", std::string(kDeclaration) + "<!-- " + doctype + " -->" + root,
         XmlPrologVerdict::NoDocumentType},
        {"only inside the root", kDeclaration + std::string("<Gavelin><![CDATA[") + doctype + "]]></Gavelin>",
         XmlPrologVerdict::NoDocumentType},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + doctype + root, XmlPrologVerdict::DocumentType},
        {"UTF-8 byte order mark, none", "\xEF\xBB\xBF" + root, XmlPrologVerdict::NoDocumentType},
        {"UTF-16LE with mark", Utf16(kDeclaration + doctype + root, false, true), XmlPrologVerdict::DocumentType},
        {"UTF-16LE without mark", Utf16(kDeclaration + doctype + root, false, false), XmlPrologVerdict::DocumentType},
        {"UTF-16BE with mark", Utf16(kDeclaration + doctype + root, true, true), XmlPrologVerdict::DocumentType},
        {"UTF-16BE without mark", Utf16(kDeclaration + doctype + root, true, false), XmlPrologVerdict::DocumentType},
        {"UTF-16LE, none", Utf16(kDeclaration + root, false, true), XmlPrologVerdict::NoDocumentType},
        {"UCS-4", std::string("\0\0\0<\0\0\0?", 8), XmlPrologVerdict::Unreadable},
        {"EBCDIC", "\x4C\x6F\xA7\x94", XmlPrologVerdict::Unreadable},
        {"no markup", "Gavelin,3.00", XmlPrologVerdict::NoDocumentType},
        {"empty", "", XmlPrologVerdict::NoDocumentType},
        {"ends in a comment", std::string(kDeclaration) + "<!-- open", XmlPrologVerdict::NoDocumentType},
    };
    for (const Case& c : cases) {
        // true tells the scan that these bytes are the whole file, so running out of bytes decides
        // the verdict instead of asking for more.
        EXPECT_EQ(ScanXmlProlog(c.bytes, true), c.verdict) << c.what;
        // Cut anywhere inside the prolog, the bytes either tell already or ask for more; never "no document type".
        if (c.verdict == XmlPrologVerdict::DocumentType) {
            // The cut starts at 0, so the empty prefix is checked too; with more bytes still to
            // come, it must answer NeedMore.
            for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
                const XmlPrologVerdict partial = ScanXmlProlog(std::string_view(c.bytes).substr(0, cut), false);
                EXPECT_TRUE(partial == XmlPrologVerdict::NeedMore || partial == XmlPrologVerdict::DocumentType)
                    << c.what << " cut at " << cut;
            }
        }
    }
}

class XmlDocumentTypeRefusal : public testing::Test {
protected:
    ScopedComInit m_com;
    ScratchFolder m_folder;
};

// Wine's parser keeps the entity unexpanded until the text is read, and then builds the whole gigabyte: the file must
// never reach it. The same data without the declaration loads.
TEST_F(XmlDocumentTypeRefusal, ADataFileWithAnEntityIsRefusedUnreadAndItsTwinWithoutLoads)
{
    const std::wstring bomb = m_folder.Path(L"bomb.gvdata");
    const std::wstring twin = m_folder.Path(L"twin.gvdata");
    ASSERT_TRUE(WriteBytes(bomb, EntityFile(true)));
    ASSERT_TRUE(WriteBytes(twin, EntityFile(false)));

    CGavelinData data;
    // The refusal comes before any host is read, so data.Hosts stays empty.
    EXPECT_EQ(CGavelinDataXmlSerializer().LoadFromFile(bomb.c_str(), data), E_XML_INVALID_DATA);
    EXPECT_TRUE(data.Hosts.empty());

    // The same data object is reused; the twin load fills it after the refused load left it
    // untouched.
    EXPECT_EQ(CGavelinDataXmlSerializer().LoadFromFile(twin.c_str(), data), S_OK);
    ASSERT_EQ(data.Hosts.size(), 1u);
    // The length shows that the text was read as it stands, 100000 characters and not more.
    EXPECT_EQ(data.Hosts[0].HostName.size(), 100000u);
}

TEST_F(XmlDocumentTypeRefusal, ASettingsFileWithADocumentTypeIsRefusedAndTheSettingsStay)
{
    CAppConfig saved;
    saved.AutoRefresh = 12345;
    const std::wstring good = m_folder.Path(L"good.gvconfig");
    ASSERT_EQ(CAppConfigXmlSerializer().SaveToFile(good.c_str(), saved), S_OK);
    bool read = false;
    std::string bytes = ReadBytes(good, &read);
    ASSERT_TRUE(read);
    // The document type is inserted just before the first "<Gavelin", that is, after the
    // declaration the serializer wrote, so the rest of the file stays a valid settings file.
    const size_t root = bytes.find("<Gavelin");
    ASSERT_NE(root, std::string::npos);
    bytes.insert(root, "<!DOCTYPE Gavelin [ <!ENTITY x \"1\"> ]>\n");
    const std::wstring declared = m_folder.Path(L"declared.gvconfig");
    ASSERT_TRUE(WriteBytes(declared, bytes));

    CAppConfig config;
    config.AutoRefresh = 7;
    EXPECT_EQ(CAppConfigXmlSerializer().LoadFromFile(declared.c_str(), config), E_XML_INVALID_DATA);
    // The refused load left the value set before it, 7, in place.
    EXPECT_EQ(config.AutoRefresh, 7u);
    // The untouched file still loads, and 12345 comes back unchanged.
    EXPECT_EQ(CAppConfigXmlSerializer().LoadFromFile(good.c_str(), config), S_OK);
    EXPECT_EQ(config.AutoRefresh, 12345u);
}

// The parser itself takes a document type and shows it once loaded, which is where the checked load looks again for
// what the prolog check could miss (an encoding it reads otherwise than the parser).
TEST_F(XmlDocumentTypeRefusal, TheParserTakesADocumentTypeWhichTheCheckedLoadRefuses)
{
    const std::wstring path = m_folder.Path(L"typed.xml");
    ASSERT_TRUE(WriteBytes(path, std::string(kDeclaration) + "<!DOCTYPE Gavelin>\n<Gavelin version=\"3.00\"/>"));
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(XmlCreateDocument(document), S_OK);
    bool loaded = false;
    // Loaded without the check, the parser takes it.
    EXPECT_EQ(XmlLoadFile(document.Get(), path.c_str(), loaded), S_OK);
    EXPECT_TRUE(loaded);
    ComPtr<IXMLDOMDocumentType> type;
    // get_doctype gives back the declaration node, which shows that the parser kept the document
    // type.
    EXPECT_EQ(document->get_doctype(type.Receive()), S_OK);
    EXPECT_TRUE(type);
    // A fresh document, so the checked load cannot be judged by what the first load left behind.
    ASSERT_EQ(XmlCreateDocument(document), S_OK);
    // The checked load refuses the same file and reports loaded as false.
    EXPECT_EQ(XmlLoadFileWithoutDocumentType(document.Get(), path.c_str(), loaded), E_XML_INVALID_DATA);
    EXPECT_FALSE(loaded);
}
