/*
 * Writes a record's fields as child elements through the XmlAppend helpers. Flag, IPv4 and Mac
 * format their value and go through Text, which holds the one check of m_hr.
 */
#include "XmlRecordWriter.h"

#include "base/AddressText.h"
#include "base/Guid.h"
#include "XmlDom.h"

void CXmlRecordWriter::Text(const wchar_t* name, const std::wstring& value)
{
    if (FAILED(m_hr)) return;
    m_hr = XmlAppendTextElement(m_document, m_element, name, value.c_str());
}

void CXmlRecordWriter::Number(const wchar_t* name, DWORD value)
{
    if (FAILED(m_hr)) return;
    m_hr = XmlAppendNumberElement(m_document, m_element, name, value);
}

void CXmlRecordWriter::Flag(const wchar_t* name, DWORD value)
{
    Text(name, value ? L"1" : L"0");
}

void CXmlRecordWriter::Guid(const wchar_t* name, const GUID& value)
{
    if (FAILED(m_hr)) return;
    std::wstring text;
    // A formatting failure sticks here, and the Text call below then writes nothing.
    m_hr = FormatGuid(value, text);
    Text(name, text);
}

void CXmlRecordWriter::IPv4(const wchar_t* name, DWORD value)
{
    Text(name, FormatIPv4Address(value));
}

void CXmlRecordWriter::Mac(const wchar_t* name, const BYTE (&value)[6])
{
    Text(name, FormatMacAddress(value));
}
