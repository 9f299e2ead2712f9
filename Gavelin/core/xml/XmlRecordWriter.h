#pragma once
#include <windows.h>
#include <msxml2.h>

#include <string>

// Appends the fields of one record to its element, one child element per field, in the text forms of our files.
// The first failure sticks: later fields are skipped and Result() reports it, so a record is written field by field
// without a check after every line.
class CXmlRecordWriter {
public:
    CXmlRecordWriter(IXMLDOMDocument* document, IXMLDOMNode* element) : m_document(document), m_element(element) {}

    void Text(const wchar_t* name, const std::wstring& value);
    // Unsigned decimal.
    void Number(const wchar_t* name, DWORD value);
    // "1" for any value but 0, else "0".
    void Flag(const wchar_t* name, DWORD value);
    // Braced upper-case registry form.
    void Guid(const wchar_t* name, const GUID& value);
    // Dotted, most significant byte first.
    void IPv4(const wchar_t* name, DWORD value);
    // "00:1B:2C:3D:4E:5F"
    void Mac(const wchar_t* name, const BYTE (&value)[6]);

    HRESULT Result() const { return m_hr; }

private:
    IXMLDOMDocument* m_document;
    IXMLDOMNode* m_element;
    HRESULT m_hr = S_OK;
};
