#pragma once
#include <windows.h>

#include <wincrypt.h>

#include <utility>

// A CryptoAPI hash object, destroyed with its owner.
class ScopedCryptHash {
public:
    ScopedCryptHash() = default;
    ~ScopedCryptHash() { Reset(); }
    ScopedCryptHash(ScopedCryptHash&& other) noexcept : m_hash(std::exchange(other.m_hash, 0)) {}
    ScopedCryptHash& operator=(ScopedCryptHash&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_hash = std::exchange(other.m_hash, 0);
        }
        return *this;
    }
    ScopedCryptHash(const ScopedCryptHash&) = delete;
    ScopedCryptHash& operator=(const ScopedCryptHash&) = delete;

    HCRYPTHASH Get() const { return m_hash; }
    HCRYPTHASH* Receive()
    {
        Reset();
        return &m_hash;
    }
    void Reset()
    {
        if (m_hash) CryptDestroyHash(std::exchange(m_hash, 0));
    }

private:
    HCRYPTHASH m_hash = 0;
};

// A CryptoAPI key; a derived key lives only as long as one encipherment.
class ScopedCryptKey {
public:
    ScopedCryptKey() = default;
    ~ScopedCryptKey() { Reset(); }
    ScopedCryptKey(ScopedCryptKey&& other) noexcept : m_key(std::exchange(other.m_key, 0)) {}
    ScopedCryptKey& operator=(ScopedCryptKey&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_key = std::exchange(other.m_key, 0);
        }
        return *this;
    }
    ScopedCryptKey(const ScopedCryptKey&) = delete;
    ScopedCryptKey& operator=(const ScopedCryptKey&) = delete;

    HCRYPTKEY Get() const { return m_key; }
    HCRYPTKEY* Receive()
    {
        Reset();
        return &m_key;
    }
    void Reset()
    {
        if (m_key) CryptDestroyKey(std::exchange(m_key, 0));
    }

private:
    HCRYPTKEY m_key = 0;
};
