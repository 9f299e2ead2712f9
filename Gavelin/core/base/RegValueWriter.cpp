/*
 * Each setter forwards to the key's matching Set call only while m_error is zero. After a failure,
 * later values are not written, and m_error keeps the first error for Error and Result.
 */
#include "RegValueWriter.h"

#include "LastError.h"

void CRegValueWriter::Dword(const wchar_t* name, DWORD value)
{
    if (!m_error) m_error = m_key.SetDWORD(name, value);
}

// The type goes to the key unchanged, so REG_EXPAND_SZ can be written with the same call.
void CRegValueWriter::String(const wchar_t* name, const std::wstring& value, DWORD type)
{
    if (!m_error) m_error = m_key.SetString(name, value, type);
}

void CRegValueWriter::MultiString(const wchar_t* name, const std::vector<std::wstring>& values)
{
    if (!m_error) m_error = m_key.SetMultiString(name, values);
}

void CRegValueWriter::Guid(const wchar_t* name, const GUID& value)
{
    if (!m_error) m_error = m_key.SetGUID(name, value);
}

void CRegValueWriter::Binary(const wchar_t* name, const void* data, ULONG bytes)
{
    if (!m_error) m_error = m_key.SetBinary(name, data, bytes);
}

HRESULT CRegValueWriter::Result() const
{
    return HResultFromWin32(m_error);
}
