/*
 * Provides the frame every file format shares: building and finding the Gavelin root with its
 * version attribute and Settings element, turning version text into comparable numbers, and
 * creating, loading and saving documents. The serializer template calls these in a fixed order:
 * load, check the root, read content; or create with the declaration, build the root, write the
 * bytes.
 */
#include "GavelinXmlSerializer.h"

#include "ReplaceFileContents.h"
#include "XmlDocumentWriter.h"
#include "base/ScopedBstr.h"

#include <cwchar>

namespace {

constexpr const wchar_t* kRootName = L"Gavelin";

} // namespace

DWORD XmlVersionNumber(const wchar_t* version)
{
    int major = 0;
    int minor = 0;
    // Example: "2.00" gives 2<<16 = 131072 and "3.00" gives 196608; a null or empty version stays
    // 0, so a file lacking the attribute falls below a minimum of "2.00".
    if (version) swscanf(version, L"%d.%d", &major, &minor);
    return ((static_cast<DWORD>(major) & 0xFFFF) << 16) + (static_cast<DWORD>(minor) & 0xFFFF);
}

HRESULT XmlReadGavelinRoot(IXMLDOMDocument* document, std::wstring& version)
{
    if (!document) return E_POINTER;
    ComPtr<IXMLDOMElement> element;
    HRESULT hr = document->get_documentElement(element.Receive());
    if (FAILED(hr)) return hr;
    if (!element) return E_XML_INVALID_DATA;
    ComPtr<IXMLDOMNode> root;
    // The absolute path matches only when the document element itself is named Gavelin.
    hr = XmlSelectSingleNode(element.Get(), (std::wstring(L"/") + kRootName).c_str(), root);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) return E_XML_INVALID_DATA;
    std::wstring text;
    hr = XmlGetAttribute(root.Get(), L"version", text);
    if (FAILED(hr)) return hr;
    version = text;
    return S_OK;
}

HRESULT XmlBuildGavelinRoot(IXMLDOMDocument* document, const wchar_t* version, ComPtr<IXMLDOMElement>& settings)
{
    ComPtr<IXMLDOMElement> root;
    HRESULT hr = XmlCreateElement(document, kRootName, root);
    if (FAILED(hr)) return hr;
    hr = XmlSetAttribute(document, root.Get(), L"version", version);
    if (FAILED(hr)) return hr;
    hr = XmlAppendChild(document, root.Get());
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMElement> created;
    hr = XmlCreateElement(document, L"Settings", created);
    if (FAILED(hr)) return hr;
    hr = XmlAppendTextElement(document, created.Get(), L"ExportKey", L"");
    if (FAILED(hr)) return hr;
    hr = XmlAppendChild(root.Get(), created.Get());
    if (FAILED(hr)) return hr;
    settings = std::move(created);
    return S_OK;
}

HRESULT XmlLoadGavelinFile(const wchar_t* path, ComPtr<IXMLDOMDocument>& document)
{
    ComPtr<IXMLDOMDocument> created;
    HRESULT hr = XmlCreateDocument(created);
    if (FAILED(hr)) return hr;
    bool loaded = false;
    // The data and settings files are picked by the user: a document type declaration is refused.
    if (XmlLoadFileWithoutDocumentType(created.Get(), path, loaded) == E_XML_INVALID_DATA) return E_XML_INVALID_DATA;
    // Missing, unreadable and malformed files all end here alike.
    if (!loaded) return E_FAIL;
    document = std::move(created);
    return S_OK;
}

HRESULT XmlCreateGavelinDocument(ComPtr<IXMLDOMDocument>& document)
{
    ComPtr<IXMLDOMDocument> created;
    HRESULT hr = XmlCreateDocument(created);
    if (FAILED(hr)) return hr;
    ScopedBstr target(L"xml");
    ScopedBstr data(L"version=\"1.0\"");
    if (target.IsNull() || data.IsNull()) return E_OUTOFMEMORY;
    ComPtr<IXMLDOMProcessingInstruction> declaration;
    // The declaration becomes the first child, so the root built later follows it.
    hr = created->createProcessingInstruction(target.Get(), data.Get(), declaration.Receive());
    if (FAILED(hr)) return hr;
    hr = XmlAppendChild(created.Get(), declaration.Get());
    if (FAILED(hr)) return hr;
    document = std::move(created);
    return S_OK;
}

HRESULT XmlSaveGavelinFile(IXMLDOMDocument* document, const wchar_t* path)
{
    std::string bytes;
    CXmlDocumentWriter writer;
    HRESULT hr = writer.Write(document, bytes);
    if (FAILED(hr)) return hr;
    return ReplaceFileContents(path, bytes);
}
