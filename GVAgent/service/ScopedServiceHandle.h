#pragma once
#include <windows.h>

#include <utility>

// A handle of the service control manager or of one service.
class ScopedServiceHandle {
public:
    ScopedServiceHandle() = default;
    explicit ScopedServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ScopedServiceHandle() { Close(); }
    ScopedServiceHandle(ScopedServiceHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ScopedServiceHandle& operator=(ScopedServiceHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    ScopedServiceHandle(const ScopedServiceHandle&) = delete;
    ScopedServiceHandle& operator=(const ScopedServiceHandle&) = delete;

    SC_HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != nullptr; }
    void Close()
    {
        if (m_handle) CloseServiceHandle(std::exchange(m_handle, nullptr));
    }

private:
    SC_HANDLE m_handle = nullptr;
};
