#pragma once
#include <windows.h>

#include <utility>

// A library loaded by name (a plug-in, a resource library, a system DLL looked up at run time), freed on destruction.
class CModule {
public:
    CModule() = default;
    virtual ~CModule() { Free(); }
    CModule(CModule&& other) noexcept : m_module(std::exchange(other.m_module, nullptr)) {}
    CModule& operator=(CModule&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_module = std::exchange(other.m_module, nullptr);
        }
        return *this;
    }
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // LoadLibraryExW with the flags; a library held before is freed first. HRESULT_FROM_WIN32 of the last error.
    HRESULT Load(const wchar_t* name, DWORD flags = 0);
    // FreeLibrary; the handle is cleared only when that succeeds.
    bool Free();

    // E_FAIL without a library; the name is looked up in the thread's ANSI code page.
    HRESULT GetProc(const wchar_t* name, FARPROC* proc) const;
    template <typename F>
    HRESULT GetProc(const wchar_t* name, F* proc) const
    {
        FARPROC raw = nullptr;
        HRESULT hr = GetProc(name, &raw);
        if (SUCCEEDED(hr)) *proc = reinterpret_cast<F>(reinterpret_cast<void*>(raw));
        return hr;
    }

    HMODULE Get() const { return m_module; }
    bool IsLoaded() const { return m_module != nullptr; }
    HMODULE Detach() { return std::exchange(m_module, nullptr); }

private:
    HMODULE m_module = nullptr;
};
