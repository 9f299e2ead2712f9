#include "Module.h"

#include "LastError.h"
#include "Text.h"

HRESULT CModule::Load(const wchar_t* name, DWORD flags)
{
    if (!Free()) return HResultFromLastError();
    HMODULE module = LoadLibraryExW(name, nullptr, flags);
    if (!module) return HResultFromLastError();
    m_module = module;
    return S_OK;
}

bool CModule::Free()
{
    if (!m_module) return true;
    if (!FreeLibrary(m_module)) return false;
    m_module = nullptr;
    return true;
}

HRESULT CModule::GetProc(const wchar_t* name, FARPROC* proc) const
{
    if (!m_module) return E_FAIL;
    std::string narrow = ToCodePage(name ? name : L"", CP_THREAD_ACP);
    FARPROC found = GetProcAddress(m_module, narrow.c_str());
    if (!found) return HResultFromLastError();
    *proc = found;
    return S_OK;
}
