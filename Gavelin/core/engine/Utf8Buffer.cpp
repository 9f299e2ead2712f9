/*
 * Holds UTF-8 bytes in a std::string and converts between them and wide text with the Win32
 * code-page calls, each run twice: once to size the output, once to fill it.
 */
#include "Utf8Buffer.h"

#include "base/LastError.h"

#include <new>

CUtf8Buffer::CUtf8Buffer(const wchar_t* text)
{
    SetString(text);
}

HRESULT CUtf8Buffer::SetString(const wchar_t* text)
{
    // Freed first, so a null, empty or unconvertible text leaves the buffer empty.
    Free();
    if (!text || !*text) return S_OK;
    try {
        const int length = static_cast<int>(wcslen(text));
        const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
        if (needed <= 0) return HResultFromLastError();
        std::string bytes(static_cast<size_t>(needed), '\0');
        if (WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), needed, nullptr, nullptr) != needed) {
            return HResultFromLastError();
        }
        m_data = std::move(bytes);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    }
}

HRESULT CUtf8Buffer::Assign(const BYTE* data, DWORD length)
{
    try {
        // Null data gives an empty buffer whatever length says.
        m_data.assign(reinterpret_cast<const char*>(data), data ? length : 0);
        return S_OK;
    } catch (const std::bad_alloc&) {
        // On out of memory the buffer ends up empty.
        Free();
        return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    }
}

std::wstring CUtf8Buffer::GetString() const
{
    std::wstring text;
    if (FAILED(Utf8ToString(m_data.data(), static_cast<int>(m_data.size()), text))) text.clear();
    return text;
}

void CUtf8Buffer::Free()
{
    // Swapping with a temporary releases the storage, which clear() would keep.
    std::string().swap(m_data);
}

HRESULT Utf8ToString(const char* data, int length, std::wstring& text)
{
    // Null data or a non-positive length clears text and succeeds, unlike invalid bytes, which
    // leave it as it was.
    if (!data || length <= 0) {
        text.clear();
        return S_OK;
    }
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, length, nullptr, 0);
    if (needed <= 0) return HResultFromLastError();
    std::wstring converted(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, length, converted.data(), needed) != needed) {
        return HResultFromLastError();
    }
    text = std::move(converted);
    return S_OK;
}
