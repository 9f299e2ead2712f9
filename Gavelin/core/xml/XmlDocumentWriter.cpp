/*
 * Serializes a DOM document into the wide buffer m_out and converts it to UTF-8 once, at the end.
 * Write walks the top-level nodes and hands each to WriteNode, which sends elements to
 * WriteElement and every other kind to WriteInline. WriteElement picks per element between
 * indented layout, recursing with depth + 1, and one-line layout, which passes depth -1 so the
 * whole subtree stays on one line. Any bad name or character fails the whole write with
 * E_XML_INVALID_DATA.
 */
#include "XmlDocumentWriter.h"

#include "XmlDom.h"
#include "base/ComPtr.h"
#include "base/ScopedVariant.h"
#include "base/Text.h"
#include "model/XmlName.h"

#include <vector>

namespace {

constexpr const wchar_t* kDeclaration = L"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";
constexpr const wchar_t* kLineEnd = L"\r\n";

HRESULT NodeType(IXMLDOMNode* node, DOMNodeType& type)
{
    return node->get_nodeType(&type);
}

// The node's own value (text, CDATA, comment, processing-instruction data) exactly as held, white space included.
HRESULT NodeValue(IXMLDOMNode* node, std::wstring& value)
{
    ScopedVariant variant;
    HRESULT hr = node->get_nodeValue(variant.Receive());
    if (FAILED(hr)) return hr;
    value = variant.ToString();
    return S_OK;
}

// Follows nextSibling from the first child, fetching the next node before the current one is moved
// into the vector. Any success code, including S_FALSE for no children, ends as S_OK; a failure is
// returned with the nodes gathered so far.
HRESULT ChildNodes(IXMLDOMNode* parent, std::vector<ComPtr<IXMLDOMNode>>& children)
{
    children.clear();
    ComPtr<IXMLDOMNode> child;
    HRESULT hr = parent->get_firstChild(child.Receive());
    while (SUCCEEDED(hr) && child) {
        ComPtr<IXMLDOMNode> next;
        hr = child->get_nextSibling(next.Receive());
        children.push_back(std::move(child));
        child = std::move(next);
    }
    return FAILED(hr) ? hr : S_OK;
}

// Only the four XML white-space characters count, and the empty string counts as white space.
bool IsWhiteSpaceOnly(const std::wstring& text)
{
    return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

} // namespace

HRESULT CXmlDocumentWriter::Write(IXMLDOMDocument* document, std::string& bytes)
{
    if (!document) return E_POINTER;
    // Assigning rather than appending drops whatever an earlier, failed Write left in the buffer.
    m_out = kDeclaration;
    m_out += kLineEnd;
    std::vector<ComPtr<IXMLDOMNode>> children;
    HRESULT hr = ChildNodes(document, children);
    if (FAILED(hr)) return hr;
    for (const auto& child : children) {
        DOMNodeType type;
        hr = NodeType(child.Get(), type);
        if (FAILED(hr)) return hr;
        if (type == NODE_PROCESSING_INSTRUCTION) {
            // The document's own declaration is replaced by ours, which names the encoding actually written.
            std::wstring target;
            hr = XmlGetNodeName(child.Get(), target);
            if (FAILED(hr)) return hr;
            if (target == L"xml") continue;
        } else if (type != NODE_ELEMENT && type != NODE_COMMENT) {
            continue;  // white space between top-level nodes, document type
        }
        hr = WriteNode(child.Get(), 0);
        if (FAILED(hr)) return hr;
        // Each top-level node ends with CR LF, so the file ends with a line break.
        m_out += kLineEnd;
    }
    std::string utf8;
    // Strict: an unpaired surrogate cannot be written as UTF-8.
    if (!Utf8FromWide(m_out, utf8)) return E_XML_INVALID_DATA;
    bytes = std::move(utf8);
    m_out.clear();
    return S_OK;
}

HRESULT CXmlDocumentWriter::WriteNode(IXMLDOMNode* node, int depth)
{
    DOMNodeType type;
    HRESULT hr = NodeType(node, type);
    if (FAILED(hr)) return hr;
    if (type == NODE_ELEMENT) return WriteElement(node, depth);
    return WriteInline(node);
}

// depth < 0 writes the element and everything below it on one line, as in mixed content, where added white space
// would change the text.
HRESULT CXmlDocumentWriter::WriteElement(IXMLDOMNode* element, int depth)
{
    std::wstring name;
    HRESULT hr = XmlGetNodeName(element, name);
    if (FAILED(hr)) return hr;
    if (!IsValidXmlElementName(name)) return E_XML_INVALID_DATA;
    m_out += L'<';
    m_out += name;
    hr = WriteAttributes(element);
    if (FAILED(hr)) return hr;

    std::vector<ComPtr<IXMLDOMNode>> children;
    hr = ChildNodes(element, children);
    if (FAILED(hr)) return hr;
    // A childless element becomes a self-closing tag, so <a></a> read in comes out as <a/>.
    if (children.empty()) {
        m_out += L"/>";
        return S_OK;
    }
    m_out += L'>';

    // White-space-only text counts as old indentation, not as text. Example: <a>\n\t<b/>\n</a>
    // gives hasElement true and hasText false; <a>x<b/></a> gives both true.
    bool hasElement = false;
    bool hasText = false;
    for (const auto& child : children) {
        DOMNodeType type;
        hr = NodeType(child.Get(), type);
        if (FAILED(hr)) return hr;
        if (type == NODE_ELEMENT) {
            hasElement = true;
        } else if (type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_ENTITY_REFERENCE) {
            std::wstring value;
            hr = NodeValue(child.Get(), value);
            if (FAILED(hr)) return hr;
            if (!IsWhiteSpaceOnly(value)) hasText = true;
        }
    }

    // One line when already inside a one-line subtree, when there is no child element, or when
    // real text sits beside the elements, since added line breaks would become part of that text.
    if (depth < 0 || !hasElement || hasText) {
        for (const auto& child : children) {
            hr = WriteInline(child.Get());
            if (FAILED(hr)) return hr;
        }
    } else {
        for (const auto& child : children) {
            DOMNodeType type;
            hr = NodeType(child.Get(), type);
            if (FAILED(hr)) return hr;
            if (type == NODE_TEXT) continue;  // the old indentation; ours replaces it
            // Each child starts on a new line one tab deeper; at depth 0 a child gets CR LF and
            // one tab.
            NewLine(depth + 1);
            hr = WriteNode(child.Get(), depth + 1);
            if (FAILED(hr)) return hr;
        }
        // The closing tag returns to this element's own depth.
        NewLine(depth);
    }
    m_out += L"</";
    m_out += name;
    m_out += L'>';
    return S_OK;
}

HRESULT CXmlDocumentWriter::WriteAttributes(IXMLDOMNode* element)
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = element->get_attributes(attributes.Receive());
    // A node kind with no attribute map writes no attributes and passes the call's success code
    // on.
    if (FAILED(hr) || !attributes) return hr;
    long count = 0;
    hr = attributes->get_length(&count);
    if (FAILED(hr)) return hr;
    for (long i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> attribute;
        hr = attributes->get_item(i, attribute.Receive());
        if (FAILED(hr)) return hr;
        if (!attribute) return E_FAIL;
        std::wstring name;
        std::wstring value;
        hr = XmlGetNodeName(attribute.Get(), name);
        if (FAILED(hr)) return hr;
        hr = XmlGetNodeText(attribute.Get(), value);
        if (FAILED(hr)) return hr;
        // Names starting with xmlns are let through even when the name check rejects them, so
        // namespace declarations are kept.
        if (!IsValidXmlElementName(name) && name.rfind(L"xmlns", 0) != 0) return E_XML_INVALID_DATA;
        m_out += L' ';
        m_out += name;
        m_out += L"=\"";
        hr = AppendEscaped(value, EscapeMode::Attribute);
        if (FAILED(hr)) return hr;
        m_out += L'"';
    }
    return S_OK;
}

HRESULT CXmlDocumentWriter::WriteInline(IXMLDOMNode* node)
{
    DOMNodeType type;
    HRESULT hr = NodeType(node, type);
    if (FAILED(hr)) return hr;
    // An element reached from here keeps the one-line layout of its parent.
    if (type == NODE_ELEMENT) return WriteElement(node, -1);

    std::wstring value;
    hr = NodeValue(node, value);
    if (FAILED(hr)) return hr;
    switch (type) {
    case NODE_TEXT:
    case NODE_CDATA_SECTION:
        return AppendEscaped(value, EscapeMode::Text);
    // The reference is written as its expanded text, escaped, not as a reference.
    case NODE_ENTITY_REFERENCE: {
        std::wstring text;
        hr = XmlGetNodeText(node, text);
        if (FAILED(hr)) return hr;
        return AppendEscaped(text, EscapeMode::Text);
    }
    case NODE_COMMENT:
        // XML forbids "--" in a comment, and a final '-' would run into the closing "-->".
        if (value.find(L"--") != std::wstring::npos || (!value.empty() && value.back() == L'-')) {
            return E_XML_INVALID_DATA;
        }
        m_out += L"<!--";
        hr = AppendEscaped(value, EscapeMode::Raw);
        m_out += L"-->";
        return hr;
    case NODE_PROCESSING_INSTRUCTION: {
        std::wstring target;
        hr = XmlGetNodeName(node, target);
        if (FAILED(hr)) return hr;
        // "?>" in the data would end the instruction early.
        if (!IsValidXmlElementName(target) || value.find(L"?>") != std::wstring::npos) return E_XML_INVALID_DATA;
        m_out += L"<?" + target;
        if (!value.empty()) m_out += L' ';
        hr = AppendEscaped(value, EscapeMode::Raw);
        m_out += L"?>";
        return hr;
    }
    default:
        return S_OK;
    }
}

HRESULT CXmlDocumentWriter::AppendEscaped(const std::wstring& text, EscapeMode mode)
{
    const bool attribute = mode == EscapeMode::Attribute;
    for (wchar_t c : text) {
        // Checked in every mode, Raw included; unpaired surrogates pass here and are caught by the
        // UTF-8 conversion in Write.
        if ((c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') || c == 0xFFFE || c == 0xFFFF) {
            return E_XML_INVALID_DATA;
        }
        if (mode == EscapeMode::Raw) {
            m_out += c;
            continue;
        }
        switch (c) {
        case L'&': m_out += L"&amp;"; break;
        case L'<': m_out += L"&lt;"; break;
        // Escaping '>' as well keeps "]]>" in text from being read as the end of a CDATA section.
        case L'>': m_out += L"&gt;"; break;
        // A parser turns CR LF into LF: the reference keeps the CR.
        case L'\r': m_out += L"&#13;"; break;
        // In an attribute a parser turns tab and line feed into blanks unless they are references.
        case L'\n': m_out += attribute ? L"&#10;" : L"\n"; break;
        case L'\t': m_out += attribute ? L"&#9;" : L"\t"; break;
        // Quotes need a reference only in attributes, whose values are written between double
        // quotes.
        case L'"': m_out += attribute ? L"&quot;" : L"\""; break;
        default: m_out += c;
        }
    }
    return S_OK;
}

// CR LF, then depth tabs, so depth 2 gives "\r\n\t\t"; it is called only with depth 0 or more,
// since a negative count would convert to a huge size_t.
void CXmlDocumentWriter::NewLine(int depth)
{
    m_out += kLineEnd;
    m_out.append(static_cast<size_t>(depth), L'\t');
}
