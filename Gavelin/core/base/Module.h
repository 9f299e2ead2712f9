#pragma once
#include <windows.h>

#include "ScopedObject.h"

// A library the program loaded itself.
using LibraryTraits = NullHandleTraits<HMODULE, FreeLibrary>;
using ScopedLibrary = ScopedObject<LibraryTraits>;

// A library loaded by name (a plug-in, a resource library, a system DLL looked up at run time), freed on destruction.
class CModule : public ScopedLibrary {
public:
    // LoadLibraryExW with the flags; a library held before is freed first. HRESULT_FROM_WIN32 of the last error.
    HRESULT Load(const wchar_t* name, DWORD flags = 0);
    // FreeLibrary; the handle is kept when that fails, so that the caller can tell an unload that did not happen.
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
};
