/*
 * Reads named values into caller fields, sending every query to the snapshot when the reader was
 * built from one and to the key otherwise. The record reads (Dword, String, MultiString, Guid, Mac
 * and the Optional ones) share m_error. Each of them runs only while it is zero and stores the
 * result of its own query there, so the first failure stops all later record reads. The IfValid
 * reads neither check nor change m_error, so they still work after a record read has failed.
 */
#include "RegValueReader.h"

#include "Guid.h"
#include "LastError.h"

#include <cstring>

void CRegValueReader::Dword(const wchar_t* name, DWORD& field)
{
    if (!m_error) m_error = QueryDWORD(name, field);
}

void CRegValueReader::String(const wchar_t* name, std::wstring& field)
{
    if (!m_error) m_error = QueryString(name, field);
}

void CRegValueReader::MultiString(const wchar_t* name, std::vector<std::wstring>& field)
{
    if (!m_error) m_error = QueryMultiString(name, field);
}

void CRegValueReader::Guid(const wchar_t* name, GUID& field)
{
    if (!m_error) m_error = QueryGUID(name, field);
}

// Reads into a zeroed local buffer, so the field changes only on success, and a shorter value
// leaves its missing bytes zero.
void CRegValueReader::Mac(const wchar_t* name, BYTE (&field)[6])
{
    if (m_error) return;
    BYTE data[6] = {};
    ULONG bytes = sizeof(data);
    m_error = QueryBinary(name, data, &bytes);
    if (!m_error) memcpy(field, data, sizeof(data));
}

void CRegValueReader::OptionalDword(const wchar_t* name, DWORD& field)
{
    if (m_error) return;
    m_error = QueryDWORD(name, field);
    // Only a missing value counts as zero; a value of the wrong type or size still fails the
    // record.
    if (m_error == ERROR_FILE_NOT_FOUND) {
        field = 0;
        m_error = ERROR_SUCCESS;
    }
}

void CRegValueReader::OptionalGuid(const wchar_t* name, GUID& field)
{
    if (m_error) return;
    m_error = QueryGUID(name, field);
    if (m_error == ERROR_FILE_NOT_FOUND) {
        field = GUID_NULL;
        m_error = ERROR_SUCCESS;
    }
}

HRESULT CRegValueReader::Result() const
{
    return HResultFromWin32(m_error);
}

// Reads into a local first, so a failed query leaves the field exactly as it was.
bool CRegValueReader::DwordIfValid(const wchar_t* name, DWORD& field) const
{
    DWORD value = 0;
    if (QueryDWORD(name, value) != ERROR_SUCCESS) return false;
    field = value;
    return true;
}

bool CRegValueReader::DwordIfValid(const wchar_t* name, LONG& field) const
{
    DWORD value = 0;
    if (!DwordIfValid(name, value)) return false;
    // Keeps the bit pattern, so a stored 0xFFFFFFFF reads as -1.
    field = static_cast<LONG>(value);
    return true;
}

bool CRegValueReader::RawDwordIfValid(const wchar_t* name, DWORD& field) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // Any type is accepted, but only exactly four bytes: a two-byte or eight-byte value is refused
    // and leaves the field unchanged.
    if (QueryValue(name, type, data) != ERROR_SUCCESS || data.size() != sizeof(DWORD)) return false;
    memcpy(&field, data.data(), sizeof(DWORD));
    return true;
}

bool CRegValueReader::RawDwordIfValid(const wchar_t* name, LONG& field) const
{
    DWORD value = 0;
    if (!RawDwordIfValid(name, value)) return false;
    field = static_cast<LONG>(value);
    return true;
}

bool CRegValueReader::StringIfValid(const wchar_t* name, std::wstring& field) const
{
    std::wstring value;
    if (QueryString(name, value) != ERROR_SUCCESS) return false;
    field = std::move(value);
    return true;
}

bool CRegValueReader::MultiStringIfValid(const wchar_t* name, std::vector<std::wstring>& field) const
{
    std::vector<std::wstring> values;
    if (QueryMultiString(name, values) != ERROR_SUCCESS) return false;
    field = std::move(values);
    return true;
}

// Both constructors set exactly one of m_snapshot and m_key, so each forwarder has one target to
// call.
LONG CRegValueReader::QueryDWORD(const wchar_t* name, DWORD& value) const
{
    return m_snapshot ? m_snapshot->QueryDWORD(name, value) : m_key->QueryDWORD(name, value);
}

LONG CRegValueReader::QueryString(const wchar_t* name, std::wstring& value) const
{
    return m_snapshot ? m_snapshot->QueryString(name, value) : m_key->QueryString(name, value);
}

LONG CRegValueReader::QueryMultiString(const wchar_t* name, std::vector<std::wstring>& values) const
{
    return m_snapshot ? m_snapshot->QueryMultiString(name, values) : m_key->QueryMultiString(name, values);
}

LONG CRegValueReader::QueryGUID(const wchar_t* name, GUID& value) const
{
    return m_snapshot ? m_snapshot->QueryGUID(name, value) : m_key->QueryGUID(name, value);
}

LONG CRegValueReader::QueryBinary(const wchar_t* name, void* data, ULONG* bytes) const
{
    return m_snapshot ? m_snapshot->QueryBinary(name, data, bytes) : m_key->QueryBinary(name, data, bytes);
}

LONG CRegValueReader::QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const
{
    return m_snapshot ? m_snapshot->QueryValue(name, type, data) : m_key->QueryValue(name, type, data);
}
