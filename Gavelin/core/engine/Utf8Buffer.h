#pragma once
#include <windows.h>

#include <string>

// A UTF-8 byte block without terminator, as the action log holds its lines. Movable, not copyable.
class CUtf8Buffer {
public:
    CUtf8Buffer() = default;
    // A null text gives an empty buffer; text that cannot be converted as well.
    explicit CUtf8Buffer(const wchar_t* text);
    CUtf8Buffer(CUtf8Buffer&&) noexcept = default;
    CUtf8Buffer& operator=(CUtf8Buffer&&) noexcept = default;
    CUtf8Buffer(const CUtf8Buffer&) = delete;
    CUtf8Buffer& operator=(const CUtf8Buffer&) = delete;

    // Unpaired surrogates become U+FFFD rather than costing the whole text. Out of memory gives 0x80070008.
    HRESULT SetString(const wchar_t* text);
    HRESULT Assign(const BYTE* data, DWORD length);
    // Empty for an empty buffer or bytes that are no UTF-8.
    std::wstring GetString() const;
    void Free();

    const BYTE* Data() const { return m_data.empty() ? nullptr : reinterpret_cast<const BYTE*>(m_data.data()); }
    DWORD Length() const { return static_cast<DWORD>(m_data.size()); }

private:
    std::string m_data;
};

// Strict: bytes that are no UTF-8 fail with 0x80070459 (ERROR_NO_UNICODE_TRANSLATION) and leave text as it was.
HRESULT Utf8ToString(const char* data, int length, std::wstring& text);
