#include "XmlDom.h"

#include "MsxmlClasses.h"
#include "XmlPrologCheck.h"
#include "base/ScopedBstr.h"
#include "base/ScopedVariant.h"
#include "base/Text.h"
#include "model/XmlName.h"

#include <shlwapi.h>

namespace {

// A BSTR for a call; E_OUTOFMEMORY when it cannot be made.
HRESULT MakeBstr(const wchar_t* text, ScopedBstr& bstr)
{
    bstr = ScopedBstr(text ? text : L"");
    return bstr.IsNull() ? E_OUTOFMEMORY : S_OK;
}

// Whether XML 1.0 can carry the text: no control characters but tab, line feed and carriage return, no U+FFFE or
// U+FFFF, surrogates only in pairs. Wine's DOM silently drops what it cannot carry, so the text is checked before it
// reaches the DOM rather than lost on the way to the file.
bool IsXmlText(const wchar_t* text)
{
    for (const wchar_t* p = text; *p; ++p) {
        wchar_t c = *p;
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (p[1] < 0xDC00 || p[1] > 0xDFFF) return false;
            ++p;
        }
    }
    return true;
}

} // namespace

HRESULT XmlCreateDocument(ComPtr<IXMLDOMDocument>& document)
{
    ComPtr<IXMLDOMDocument> created;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocumentIndependent, nullptr, CLSCTX_SERVER, IID_IXMLDOMDocument,
                                  created.ReceiveVoid());
    if (FAILED(hr)) return hr;
    hr = created->put_async(VARIANT_FALSE);
    if (FAILED(hr)) return hr;
    hr = created->put_validateOnParse(VARIANT_FALSE);
    if (FAILED(hr)) return hr;
    hr = created->put_resolveExternals(VARIANT_FALSE);
    if (FAILED(hr)) return hr;
    hr = created->put_preserveWhiteSpace(VARIANT_TRUE);
    if (FAILED(hr)) return hr;
    document = std::move(created);
    return S_OK;
}

namespace {

// Loads the document from a stream on the file; with `refuseDocumentType` the stream's prolog is looked at first.
HRESULT LoadFromFileStream(IXMLDOMDocument* document, const wchar_t* path, bool refuseDocumentType, bool& loaded)
{
    loaded = false;
    if (!document) return E_POINTER;
    // Through a stream of our own: given a path, the parser takes it for a URL and reads "%20" in a file name as a
    // blank, so such files would not be found.
    ComPtr<IStream> stream;
    if (FAILED(SHCreateStreamOnFileW(path ? path : L"", STGM_READ | STGM_SHARE_DENY_NONE, stream.Receive()))) {
        return S_FALSE;  // as the parser answers for a file it cannot read
    }
    if (refuseDocumentType) {
        const HRESULT checked = XmlCheckNoDocumentType(stream.Get());
        if (checked == E_XML_INVALID_DATA) return checked;
        if (FAILED(checked)) return S_FALSE;  // unreadable, as above
    }
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = stream.Get();  // borrowed for the call; the stream keeps its own reference
    VARIANT_BOOL success = VARIANT_FALSE;
    HRESULT hr = document->load(source, &success);
    // Wine answers a malformed document read from a stream with E_FAIL where a path gives S_FALSE.
    if (hr == E_FAIL) hr = S_FALSE;
    loaded = SUCCEEDED(hr) && success == VARIANT_TRUE;
    return hr;
}

}  // namespace

HRESULT XmlLoadFile(IXMLDOMDocument* document, const wchar_t* path, bool& loaded)
{
    return LoadFromFileStream(document, path, false, loaded);
}

HRESULT XmlLoadFileWithoutDocumentType(IXMLDOMDocument* document, const wchar_t* path, bool& loaded)
{
    loaded = false;
    if (!document) return E_POINTER;
    // MSXML's own refusal where it has one (Wine's takes the property and ignores it).
    ComPtr<IXMLDOMDocument2> document2;
    if (SUCCEEDED(document->QueryInterface(IID_IXMLDOMDocument2Gavelin, document2.ReceiveVoid()))) {
        ScopedBstr name(L"ProhibitDTD");
        VARIANT on;
        VariantInit(&on);
        on.vt = VT_BOOL;
        on.boolVal = VARIANT_TRUE;
        if (!name.IsNull()) document2->setProperty(name.Get(), on);
    }
    HRESULT hr = LoadFromFileStream(document, path, true, loaded);
    if (!loaded) return hr;
    // An encoding the prolog check reads differently from the parser must not let a declaration through: the
    // entities of a loaded document are expanded only when its texts are read, which nothing has done yet.
    ComPtr<IXMLDOMDocumentType> type;
    if (SUCCEEDED(document->get_doctype(type.Receive())) && type) {
        loaded = false;
        return E_XML_INVALID_DATA;
    }
    return hr;
}

HRESULT XmlGetNodeText(IXMLDOMNode* node, std::wstring& text)
{
    if (!node) return E_POINTER;
    ScopedBstr value;
    HRESULT hr = node->get_text(value.Receive());
    if (FAILED(hr)) return hr;
    text = value.ToString();
    return S_OK;
}

HRESULT XmlGetNodeName(IXMLDOMNode* node, std::wstring& name)
{
    if (!node) return E_POINTER;
    ScopedBstr value;
    HRESULT hr = node->get_nodeName(value.Receive());
    if (FAILED(hr)) return hr;
    name = value.ToString();
    return S_OK;
}

HRESULT XmlSelectSingleNode(IXMLDOMNode* node, const wchar_t* path, ComPtr<IXMLDOMNode>& found)
{
    found.Reset();
    if (!node) return E_POINTER;
    ScopedBstr query;
    HRESULT hr = MakeBstr(path, query);
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> result;
    hr = node->selectSingleNode(query.Get(), result.Receive());
    if (FAILED(hr)) return hr;
    if (!result) return S_FALSE;
    found = std::move(result);
    return S_OK;
}

HRESULT XmlSelectNodes(IXMLDOMNode* node, const wchar_t* path, ComPtr<IXMLDOMNodeList>& list)
{
    list.Reset();
    if (!node) return E_POINTER;
    ScopedBstr query;
    HRESULT hr = MakeBstr(path, query);
    if (FAILED(hr)) return hr;
    hr = node->selectNodes(query.Get(), list.Receive());
    if (FAILED(hr)) return hr;
    return list ? S_OK : E_FAIL;
}

HRESULT XmlGetChildText(IXMLDOMNode* node, const wchar_t* path, std::wstring& text)
{
    ComPtr<IXMLDOMNode> child;
    HRESULT hr = XmlSelectSingleNode(node, path, child);
    if (hr != S_OK) return hr;
    return XmlGetNodeText(child.Get(), text);
}

HRESULT XmlGetAttribute(IXMLDOMNode* node, const wchar_t* name, std::wstring& value)
{
    if (!node) return E_POINTER;
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = node->get_attributes(attributes.Receive());
    if (FAILED(hr)) return hr;
    if (!attributes) return S_FALSE;  // a node kind without attributes
    ScopedBstr attributeName;
    hr = MakeBstr(name, attributeName);
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> attribute;
    hr = attributes->getNamedItem(attributeName.Get(), attribute.Receive());
    if (FAILED(hr)) return hr;
    if (!attribute) return S_FALSE;
    return XmlGetNodeText(attribute.Get(), value);
}

HRESULT XmlSetAttribute(IXMLDOMDocument* document, IXMLDOMElement* element, const wchar_t* name,
                        const wchar_t* value)
{
    if (!document || !element) return E_POINTER;
    if (!name || !IsValidXmlElementName(name)) return E_XML_INVALID_DATA;
    if (value && !IsXmlText(value)) return E_XML_INVALID_DATA;
    ScopedBstr attributeName;
    HRESULT hr = MakeBstr(name, attributeName);
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMAttribute> attribute;
    hr = document->createAttribute(attributeName.Get(), attribute.Receive());
    if (FAILED(hr)) return hr;
    ScopedBstr text;
    hr = MakeBstr(value, text);
    if (FAILED(hr)) return hr;
    hr = attribute->put_text(text.Get());
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    hr = element->get_attributes(attributes.Receive());
    if (FAILED(hr)) return hr;
    if (!attributes) return E_FAIL;
    ComPtr<IXMLDOMNode> replaced;
    return attributes->setNamedItem(attribute.Get(), replaced.Receive());
}

HRESULT XmlCreateElement(IXMLDOMDocument* document, const wchar_t* name, ComPtr<IXMLDOMElement>& element)
{
    element.Reset();
    if (!document) return E_POINTER;
    if (!name || !IsValidXmlElementName(name)) return E_XML_INVALID_DATA;
    ScopedBstr elementName;
    HRESULT hr = MakeBstr(name, elementName);
    if (FAILED(hr)) return hr;
    hr = document->createElement(elementName.Get(), element.Receive());
    if (FAILED(hr)) return hr;
    return element ? S_OK : E_FAIL;
}

HRESULT XmlAppendChild(IXMLDOMNode* parent, IXMLDOMNode* child)
{
    if (!parent || !child) return E_POINTER;
    ComPtr<IXMLDOMNode> appended;
    return parent->appendChild(child, appended.Receive());
}

HRESULT XmlAppendTextElement(IXMLDOMDocument* document, IXMLDOMNode* parent, const wchar_t* name,
                             const wchar_t* text)
{
    if (!parent) return E_POINTER;
    ComPtr<IXMLDOMElement> element;
    HRESULT hr = XmlCreateElement(document, name, element);
    if (FAILED(hr)) return hr;
    if (text && *text) {
        if (!IsXmlText(text)) return E_XML_INVALID_DATA;
        ScopedBstr value;
        hr = MakeBstr(text, value);
        if (FAILED(hr)) return hr;
        hr = element->put_text(value.Get());
        if (FAILED(hr)) return hr;
    }
    return XmlAppendChild(parent, element.Get());
}

HRESULT XmlAppendNumberElement(IXMLDOMDocument* document, IXMLDOMNode* parent, const wchar_t* name, DWORD value)
{
    return XmlAppendTextElement(document, parent, name, Format(L"%lu", static_cast<unsigned long>(value)).c_str());
}
