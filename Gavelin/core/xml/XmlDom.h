#pragma once
#include <windows.h>
#include <msxml2.h>

#include <string>

#include "base/ComPtr.h"

// Small functions over MSXML's DOM shared by the data file, the settings file and the asset master data. Each returns
// an HRESULT, passes a failing platform call's result through unchanged and gives E_POINTER for a null node or
// document.

// What our files hold that MSXML would accept but no reader could take back: an element or attribute name that is no
// XML name, a character XML cannot carry, a root that is not ours. "The data is invalid."
constexpr HRESULT E_XML_INVALID_DATA = static_cast<HRESULT>(0x8007000D);

// A DOM document set up as every file of ours is read and written: synchronous, no validation, no external
// resources, white space kept (texts keep their leading and trailing blanks).
HRESULT XmlCreateDocument(ComPtr<IXMLDOMDocument>& document);
// Loads a file by its path. `loaded` is whether the parser reports the document as loaded; the HRESULT is the load
// call's own (S_FALSE when the file is missing, unreadable or not well-formed).
HRESULT XmlLoadFile(IXMLDOMDocument* document, const wchar_t* path, bool& loaded);
// As XmlLoadFile, for a file a user picked: a document that declares a document type is refused (E_XML_INVALID_DATA,
// `loaded` false) before the parser reads past its prolog, since the parser would expand its entities without bound
// (XmlPrologCheck.h); the parser is told to refuse one too, and a document it loaded with one is refused after all.
HRESULT XmlLoadFileWithoutDocumentType(IXMLDOMDocument* document, const wchar_t* path, bool& loaded);

HRESULT XmlGetNodeText(IXMLDOMNode* node, std::wstring& text);
HRESULT XmlGetNodeName(IXMLDOMNode* node, std::wstring& name);
// S_OK with the first node the path selects, or S_FALSE and no node.
HRESULT XmlSelectSingleNode(IXMLDOMNode* node, const wchar_t* path, ComPtr<IXMLDOMNode>& found);
// Every node the path selects; an empty list when none.
HRESULT XmlSelectNodes(IXMLDOMNode* node, const wchar_t* path, ComPtr<IXMLDOMNodeList>& list);
// The text of the first node the path selects: S_OK, or S_FALSE with text untouched.
HRESULT XmlGetChildText(IXMLDOMNode* node, const wchar_t* path, std::wstring& text);
// S_OK with the attribute's text, or S_FALSE with value untouched when the node has no such attribute.
HRESULT XmlGetAttribute(IXMLDOMNode* node, const wchar_t* name, std::wstring& value);
// Sets (or replaces) an attribute without namespace. A name that is no XML name, or a value with a character that
// XML cannot carry, gives E_XML_INVALID_DATA.
HRESULT XmlSetAttribute(IXMLDOMDocument* document, IXMLDOMElement* element, const wchar_t* name,
                        const wchar_t* value);
// Appends an element without namespace holding text (none for the empty text) as parent's last child. The name is
// checked here because MSXML takes any text as a name and would write a file that cannot be read back: a name that is
// no XML name gives E_XML_INVALID_DATA, and so does a text with a character that XML 1.0 cannot carry (control
// characters but tab, line feed and carriage return; U+FFFE, U+FFFF; unpaired surrogates).
HRESULT XmlAppendTextElement(IXMLDOMDocument* document, IXMLDOMNode* parent, const wchar_t* name,
                             const wchar_t* text);
// The value as unsigned decimal.
HRESULT XmlAppendNumberElement(IXMLDOMDocument* document, IXMLDOMNode* parent, const wchar_t* name, DWORD value);
// A new element without namespace (not yet in the tree); the name is checked as above.
HRESULT XmlCreateElement(IXMLDOMDocument* document, const wchar_t* name, ComPtr<IXMLDOMElement>& element);
// Appends child as parent's last child.
HRESULT XmlAppendChild(IXMLDOMNode* parent, IXMLDOMNode* child);
