/*
 * Turns the child elements of one record element into typed fields. The first lookup through Child
 * walks the element's children once and files each element under its name; every later lookup is a
 * map search. The typed readers all go through ChildText and Child. A DOM failure stored in m_hr
 * ends all later reads: each then reports the child as missing and leaves its field as it was.
 */
#include "XmlRecordReader.h"

#include "base/AddressText.h"
#include "base/Guid.h"
#include "base/Text.h"
#include "XmlDom.h"

HRESULT CXmlRecordReader::IndexChildren()
{
    // Set before the walk, so a failed walk is not tried again; its error stays in m_hr and Child
    // returns it.
    m_indexed = true;
    if (!m_element) return E_POINTER;
    ComPtr<IXMLDOMNode> child;
    HRESULT hr = m_element->get_firstChild(child.Receive());
    while (SUCCEEDED(hr) && child) {
        DOMNodeType type;
        hr = child->get_nodeType(&type);
        if (FAILED(hr)) return hr;
        // Text, comment and other non-element nodes between the elements are passed over.
        if (type == NODE_ELEMENT) {
            std::wstring name;
            hr = XmlGetNodeName(child.Get(), name);
            if (FAILED(hr)) return hr;
            m_children.try_emplace(std::move(name), child);  // the first of a name counts
        }
        ComPtr<IXMLDOMNode> next;
        hr = child->get_nextSibling(next.Receive());
        child = std::move(next);
    }
    // get_nextSibling answers S_FALSE after the last child. That ends the loop and counts as
    // success here.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CXmlRecordReader::Child(const wchar_t* name, ComPtr<IXMLDOMNode>& child)
{
    child.Reset();
    if (FAILED(m_hr)) return m_hr;
    if (!m_indexed) {
        m_hr = IndexChildren();
        if (FAILED(m_hr)) return m_hr;
    }
    // The transparent comparator lets the name be looked up without building a std::wstring.
    auto found = m_children.find(std::wstring_view(name));
    if (found == m_children.end()) return S_FALSE;
    child = found->second;
    return S_OK;
}

bool CXmlRecordReader::ChildText(const wchar_t* name, std::wstring& text)
{
    ComPtr<IXMLDOMNode> child;
    // An absent child (S_FALSE) and a failure both count as no child; a failure is already in
    // m_hr.
    if (Child(name, child) != S_OK) return false;
    HRESULT hr = XmlGetNodeText(child.Get(), text);
    if (FAILED(hr)) m_hr = hr;
    return SUCCEEDED(hr);
}

bool CXmlRecordReader::Text(const wchar_t* name, std::wstring& field)
{
    std::wstring text;
    if (!ChildText(name, text)) return false;
    field = std::move(text);
    return true;
}

bool CXmlRecordReader::Number(const wchar_t* name, DWORD& field)
{
    std::wstring text;
    if (!ChildText(name, text)) return false;
    field = ParseULong(text.c_str());
    return true;
}

bool CXmlRecordReader::Guid(const wchar_t* name, GUID& field)
{
    std::wstring text;
    if (!ChildText(name, text)) return false;
    GUID id = GUID_NULL;
    GuidFromString(text.c_str(), &id);  // leaves GUID_NULL on any text that is not a braced GUID
    field = id;
    return true;
}

bool CXmlRecordReader::IPv4(const wchar_t* name, DWORD& field)
{
    std::wstring text;
    if (!ChildText(name, text)) return false;
    field = ParseIPv4Address(text.c_str());
    return true;
}

bool CXmlRecordReader::Mac(const wchar_t* name, BYTE (&field)[6])
{
    std::wstring text;
    if (!ChildText(name, text)) return false;
    ParseMacAddress(text.c_str(), field);
    return true;
}
