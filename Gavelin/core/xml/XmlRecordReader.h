#pragma once
#include <windows.h>
#include <msxml2.h>

#include <map>
#include <string>

#include "base/ComPtr.h"

// Reads the fields of one record from the child elements of its element, in the text forms of our files. A missing
// child leaves the field as it is (the record's default); with several children of one name the first counts.
// Badly formed texts never fail: numbers become 0, GUIDs GUID_NULL, an address takes what the address parser gives,
// a MAC address stays unchanged. Only a failing DOM call sticks and is reported by Result().
class CXmlRecordReader {
public:
    explicit CXmlRecordReader(IXMLDOMNode* element) : m_element(element) {}

    // Each returns whether the child was there (and the field read).
    bool Text(const wchar_t* name, std::wstring& field);
    // Unsigned decimal; 0 when the text does not begin with a number. Flags read the same way.
    bool Number(const wchar_t* name, DWORD& field);
    // A text that is not a braced GUID gives GUID_NULL.
    bool Guid(const wchar_t* name, GUID& field);
    // Text that is no address gives 0xFFFFFFFF, as the address parser answers.
    bool IPv4(const wchar_t* name, DWORD& field);
    // Taken only when the text is six hexadecimal numbers joined by colons.
    bool Mac(const wchar_t* name, BYTE (&field)[6]);

    HRESULT Result() const { return m_hr; }

    // The first child element of that name, or none. For the list readers' "ExternalProgramOrders" and "Properties".
    HRESULT Child(const wchar_t* name, ComPtr<IXMLDOMNode>& child);

private:
    // Whether the child is there; a failing DOM call sticks in m_hr.
    bool ChildText(const wchar_t* name, std::wstring& text);
    HRESULT IndexChildren();

    IXMLDOMNode* m_element;
    HRESULT m_hr = S_OK;
    // The first child element of each name, collected in one pass over the children: a selection query per field
    // made loading a file of thousands of hosts take seconds.
    std::map<std::wstring, ComPtr<IXMLDOMNode>, std::less<>> m_children;
    bool m_indexed = false;
};
