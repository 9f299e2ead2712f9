#pragma once
#include <windows.h>
#include <msxml2.h>

#include <string>

// Turns a DOM document into the bytes of an XML file: UTF-8 without byte-order mark, the declaration
// <?xml version="1.0" encoding="utf-8" standalone="yes"?>, one element per line indented by tabs, and white space added
// only between elements, never inside an element that holds text.
//
// MSXML's own writer cannot do this here: under Wine it rejects the SAX pipeline and, with indentation, writes line
// breaks into text elements that then come back as part of every value.
class CXmlDocumentWriter {
public:
    // S_OK with the whole file in `bytes`; E_XML_INVALID_DATA (XmlDom.h) for a name that is no XML name or a text
    // character that XML 1.0 cannot carry (control characters other than tab, line feed and carriage return, U+FFFE,
    // U+FFFF, unpaired surrogates), since such a file could not be read back.
    HRESULT Write(IXMLDOMDocument* document, std::string& bytes);

private:
    HRESULT WriteChildren(IXMLDOMNode* parent, int depth);
    HRESULT WriteNode(IXMLDOMNode* node, int depth);
    HRESULT WriteElement(IXMLDOMNode* element, int depth);
    HRESULT WriteAttributes(IXMLDOMNode* element);
    HRESULT WriteInline(IXMLDOMNode* node);
    // Raw: comment and processing-instruction data, which take no references; only the characters are checked.
    enum class EscapeMode { Text, Attribute, Raw };
    HRESULT AppendEscaped(const std::wstring& text, EscapeMode mode);
    void NewLine(int depth);

    std::wstring m_out;
};
