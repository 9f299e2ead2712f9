#pragma once
#include <utility>

// Owns one handle of the kind its traits describe, and closes it however the owner is left. Every owner in the tree
// speaks the same words: Get, IsValid (and explicit bool), Reset to close or replace, Release to give the handle up,
// Receive for a call that writes a new handle through a pointer.
//
// A traits type names the handle type and says what "none" is and how one is closed:
//     struct HandleTraits {
//         using Handle = HANDLE;
//         static Handle Invalid() noexcept;
//         static bool IsValid(Handle handle) noexcept;
//         static void Close(Handle handle) noexcept;   // called only for a valid handle
//     };
template <typename Traits>
class ScopedObject {
public:
    using Handle = typename Traits::Handle;

    ScopedObject() = default;
    explicit ScopedObject(Handle handle) noexcept : m_handle(handle) {}
    ~ScopedObject() { Reset(); }
    ScopedObject(ScopedObject&& other) noexcept : m_handle(other.Release()) {}
    ScopedObject& operator=(ScopedObject&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;

    Handle Get() const noexcept { return m_handle; }
    bool IsValid() const noexcept { return Traits::IsValid(m_handle); }
    explicit operator bool() const noexcept { return IsValid(); }

    // Closes the handle held (unless it is the one given) and takes the new one.
    void Reset(Handle handle = Traits::Invalid()) noexcept
    {
        if (handle == m_handle) return;
        Handle old = std::exchange(m_handle, handle);
        if (Traits::IsValid(old)) Traits::Close(old);
    }
    // Gives the handle to the caller, who closes it from now on.
    [[nodiscard]] Handle Release() noexcept { return std::exchange(m_handle, Traits::Invalid()); }
    // Closes the handle held and hands out its slot for a call that writes a new one.
    Handle* Receive() noexcept
    {
        Reset();
        return &m_handle;
    }

private:
    Handle m_handle = Traits::Invalid();
};

// The traits of the common kind: a handle for which zero means none, closed by one call that takes only the handle.
template <typename H, auto CloseFunction>
struct NullHandleTraits {
    using Handle = H;
    static Handle Invalid() noexcept { return Handle{}; }
    static bool IsValid(Handle handle) noexcept { return handle != Handle{}; }
    static void Close(Handle handle) noexcept { CloseFunction(handle); }
};
