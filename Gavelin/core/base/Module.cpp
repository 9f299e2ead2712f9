/*
 * Loads a library, frees it and looks up its exports, with the handle held in the ScopedLibrary
 * base. Load goes through Free, so a held library is released before the next one is loaded.
 */
#include "Module.h"

#include "LastError.h"
#include "Text.h"

HRESULT CModule::Load(const wchar_t* name, DWORD flags)
{
    // A library that does not unload stops the load, and its handle stays held.
    if (!Free()) return HResultFromLastError();
    HMODULE module = LoadLibraryExW(name, nullptr, flags);
    if (!module) return HResultFromLastError();
    Reset(module);
    return S_OK;
}

bool CModule::Free()
{
    if (!IsValid()) return true;
    if (!FreeLibrary(Get())) return false;
    static_cast<void>(Release());
    return true;
}

HRESULT CModule::GetProc(const wchar_t* name, FARPROC* proc) const
{
    if (!IsValid()) return E_FAIL;
    std::string narrow = ToCodePage(name ? name : L"", CP_THREAD_ACP);
    FARPROC found = GetProcAddress(Get(), narrow.c_str());
    if (!found) return HResultFromLastError();
    *proc = found;
    return S_OK;
}
