/*
 * Owns one VARIANT and clears it on destruction, on Reset, on move-assignment, and before
 * SetString and Receive. Moves copy the struct and re-initialize the source, so only one object
 * clears whatever the variant holds. Address-of is deleted, so a call that fills the variant must
 * go through Receive, which clears the old contents first.
 */
#pragma once
#include <oleauto.h>

#include <memory>
#include <string>

class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&m_var); }
    explicit ScopedVariant(const wchar_t* text)
    {
        VariantInit(&m_var);
        SetString(text);
    }
    explicit ScopedVariant(bool value)
    {
        VariantInit(&m_var);
        m_var.vt = VT_BOOL;
        m_var.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    ~ScopedVariant() { VariantClear(&m_var); }
    ScopedVariant(ScopedVariant&& other) noexcept
    {
        // The plain copy hands over any owned string or interface, and re-initializing the source
        // keeps it from being cleared twice.
        m_var = other.m_var;
        VariantInit(&other.m_var);
    }
    ScopedVariant& operator=(ScopedVariant&& other) noexcept
    {
        // std::addressof: the unary & is deleted below.
        if (this != std::addressof(other)) {
            VariantClear(&m_var);
            m_var = other.m_var;
            VariantInit(&other.m_var);
        }
        return *this;
    }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    void Reset() { VariantClear(&m_var); }
    // FALSE when the string could not be allocated.
    bool SetString(const wchar_t* text)
    {
        VariantClear(&m_var);
        m_var.vt = VT_BSTR;
        // Null text becomes an empty string, not a null BSTR.
        m_var.bstrVal = SysAllocString(text ? text : L"");
        if (m_var.bstrVal) return true;
        // A failed allocation leaves an empty variant rather than a VT_BSTR with no string.
        m_var.vt = VT_EMPTY;
        return false;
    }
    // The value as text when it is a string; empty otherwise.
    std::wstring ToString() const
    {
        if (m_var.vt != VT_BSTR || !m_var.bstrVal) return std::wstring();
        return std::wstring(m_var.bstrVal, SysStringLen(m_var.bstrVal));
    }

    const VARIANT& Get() const { return m_var; }
    // Clears first, so a call that writes a new value does not leak the old one.
    VARIANT* Receive()
    {
        VariantClear(&m_var);
        return &m_var;
    }
    VARIANT* operator&() = delete;

private:
    VARIANT m_var;
};
