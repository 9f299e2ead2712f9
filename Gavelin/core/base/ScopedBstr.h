/*
 * Owns one BSTR and frees it on destruction, on Reset, on move-assignment and before Receive.
 * Moves leave the source null, so exactly one owner frees the string; copying is deleted.
 */
#pragma once
#include <oleauto.h>

#include <string>
#include <utility>

class ScopedBstr {
public:
    ScopedBstr() = default;
    // Null text gives a null BSTR without allocating.
    explicit ScopedBstr(const wchar_t* text) : m_bstr(text ? SysAllocString(text) : nullptr) {}
    // Length-counted, so embedded NULs are kept.
    explicit ScopedBstr(const std::wstring& text)
        : m_bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~ScopedBstr() { Reset(); }
    ScopedBstr(ScopedBstr&& other) noexcept : m_bstr(std::exchange(other.m_bstr, nullptr)) {}
    ScopedBstr& operator=(ScopedBstr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_bstr = std::exchange(other.m_bstr, nullptr);
        }
        return *this;
    }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;

    void Reset()
    {
        if (m_bstr) SysFreeString(std::exchange(m_bstr, nullptr));
    }
    BSTR Get() const { return m_bstr; }
    // Frees any held string first, so a call that writes through the pointer does not leak the old
    // one.
    BSTR* Receive()
    {
        Reset();
        return &m_bstr;
    }
    // A BSTR may be NULL for the empty text.
    std::wstring ToString() const { return m_bstr ? std::wstring(m_bstr, SysStringLen(m_bstr)) : std::wstring(); }
    // Allocation failed where text was given.
    bool IsNull() const { return m_bstr == nullptr; }

private:
    BSTR m_bstr = nullptr;
};
