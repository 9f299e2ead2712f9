#pragma once
#include <windows.h>

#include <wincrypt.h>

#include <utility>

// The platform's base cryptographic provider of the RSA-full type, opened as a verify context: random bytes, SHA-1,
// MD5 and DES for the agent protocol and the stored key code.
class CCryptProvider {
public:
    CCryptProvider() = default;
    ~CCryptProvider() { Close(); }
    CCryptProvider(CCryptProvider&& other) noexcept : m_provider(std::exchange(other.m_provider, 0)) {}
    CCryptProvider& operator=(CCryptProvider&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_provider = std::exchange(other.m_provider, 0);
        }
        return *this;
    }
    CCryptProvider(const CCryptProvider&) = delete;
    CCryptProvider& operator=(const CCryptProvider&) = delete;

    // Silent; when the provider says the key set is not defined, opened again with a new key set.
    HRESULT Open();
    void Close();
    HCRYPTPROV Get() const { return m_provider; }

    // The process's provider, opened on first use and kept for the life of the process: opening costs milliseconds,
    // a hash with the provider at hand about a microsecond. A failed opening is tried again by the next caller.
    static HRESULT Shared(HCRYPTPROV& provider);

private:
    HCRYPTPROV m_provider = 0;
};
