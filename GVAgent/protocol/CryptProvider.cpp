/*
 * Open acquires the base RSA-full provider as a silent verify context. Shared keeps one such
 * provider per process behind a lock and hands out its raw handle, which callers do not release.
 */
#include "CryptProvider.h"

#include "base/CriticalSection.h"
#include "base/LastError.h"

HRESULT CCryptProvider::Open()
{
    const DWORD flags = CRYPT_VERIFYCONTEXT | CRYPT_SILENT;
    HCRYPTPROV provider = 0;
    if (CryptAcquireContextW(&provider, nullptr, MS_DEF_PROV_W, PROV_RSA_FULL, flags)) {
        Reset(provider);
        return S_OK;
    }
    // Any error other than NTE_BAD_KEYSET fails at once, and Reset() leaves the object empty.
    if (GetLastError() != static_cast<DWORD>(NTE_BAD_KEYSET)) {
        Reset();
        return HResultFromLastError();
    }
    provider = 0;
    if (CryptAcquireContextW(&provider, nullptr, MS_DEF_PROV_W, PROV_RSA_FULL, flags | CRYPT_NEWKEYSET)) {
        Reset(provider);
        return S_OK;
    }
    const HRESULT hr = HResultFromLastError();
    Reset();
    return hr;
}

HRESULT CCryptProvider::Shared(HCRYPTPROV& provider)
{
    // Deliberately never destroyed: detached connection threads may still hash while the process ends.
    static CriticalSection* lock = new CriticalSection;
    static CCryptProvider* shared = new CCryptProvider;
    ScopedLock hold(*lock);
    // Opened under the lock, so two first callers never open two providers. After a failure Get()
    // stays 0 and the next call tries again.
    if (!shared->Get()) {
        HRESULT hr = shared->Open();
        if (FAILED(hr)) return hr;
    }
    provider = shared->Get();
    return S_OK;
}
