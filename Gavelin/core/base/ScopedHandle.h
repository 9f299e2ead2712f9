#pragma once
#include <windows.h>

#include <utility>

// Owns a kernel handle. Both NULL and INVALID_HANDLE_VALUE mean "none": the platform uses one or the other by call.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(ScopedHandle&& other) noexcept : m_handle(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    static bool IsValidHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

    bool IsValid() const { return IsValidHandle(m_handle); }
    HANDLE Get() const { return m_handle; }
    void Reset(HANDLE handle = nullptr)
    {
        if (m_handle != handle) Close();
        m_handle = handle;
    }
    HANDLE Release() { return std::exchange(m_handle, nullptr); }
    void Close()
    {
        if (IsValid()) CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};
