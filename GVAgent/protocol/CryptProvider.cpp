#include "CryptProvider.h"

#include "base/CriticalSection.h"
#include "base/LastError.h"

HRESULT CCryptProvider::Open()
{
    Close();
    const DWORD flags = CRYPT_VERIFYCONTEXT | CRYPT_SILENT;
    if (CryptAcquireContextW(&m_provider, nullptr, MS_DEF_PROV_W, PROV_RSA_FULL, flags)) return S_OK;
    if (GetLastError() != static_cast<DWORD>(NTE_BAD_KEYSET)) {
        m_provider = 0;
        return HResultFromLastError();
    }
    if (CryptAcquireContextW(&m_provider, nullptr, MS_DEF_PROV_W, PROV_RSA_FULL, flags | CRYPT_NEWKEYSET)) return S_OK;
    m_provider = 0;
    return HResultFromLastError();
}

void CCryptProvider::Close()
{
    if (m_provider) CryptReleaseContext(std::exchange(m_provider, 0), 0);
}

HRESULT CCryptProvider::Shared(HCRYPTPROV& provider)
{
    // Deliberately never destroyed: detached connection threads may still hash while the process ends.
    static CriticalSection* lock = new CriticalSection;
    static CCryptProvider* shared = new CCryptProvider;
    ScopedLock hold(*lock);
    if (!shared->Get()) {
        HRESULT hr = shared->Open();
        if (FAILED(hr)) return hr;
    }
    provider = shared->Get();
    return S_OK;
}
