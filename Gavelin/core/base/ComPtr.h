/*
 * Holds one COM interface pointer and keeps its reference count: copying adds a reference, moving
 * passes it on, and Reset or destruction releases it. Attach and Detach move an already counted
 * reference in or out with no AddRef or Release, and Receive hands out the cleared slot to calls
 * that return a new reference, as CreateInstance and QueryInterface do.
 */
#pragma once
#include <objbase.h>

#include <utility>

// Owns one reference of a COM interface.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to p.
    explicit ComPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other)
    {
        if (this != &other) {
            // AddRef comes before Reset so that assigning a pointer to the same object cannot
            // release its last reference first.
            if (other.m_p) other.m_p->AddRef();
            Reset();
            m_p = other.m_p;
        }
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    void Reset()
    {
        if (m_p) std::exchange(m_p, nullptr)->Release();
    }
    // Takes over a reference the caller owns.
    void Attach(T* p)
    {
        Reset();
        m_p = p;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out parameters: releases what is held and hands out the slot.
    T** Receive()
    {
        Reset();
        return &m_p;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    HRESULT CreateInstance(REFCLSID clsid, REFIID iid, DWORD context = CLSCTX_INPROC_SERVER)
    {
        return CoCreateInstance(clsid, nullptr, context, iid, ReceiveVoid());
    }
    template <typename U>
    HRESULT QueryInterface(REFIID iid, ComPtr<U>& out) const
    {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(iid, out.ReceiveVoid());
    }

private:
    T* m_p = nullptr;
};
