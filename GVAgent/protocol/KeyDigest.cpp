/*
 * Both functions use the process's shared provider instead of opening one per call.
 * ComputeKeyDigest makes a SHA-1 hash object for each call, and ScopedCryptHash destroys it on
 * every return path.
 */
#include "KeyDigest.h"

#include "CryptHandles.h"
#include "CryptProvider.h"

#include "base/LastError.h"

HRESULT ComputeKeyDigest(BYTE* digest, DWORD* digestLength, const BYTE* challenge, DWORD challengeCount,
                         const BYTE* key, DWORD keyCount)
{
    // A null pointer is allowed with a zero count: an empty key code hashes only the challenge.
    if (!digest || !digestLength || (!challenge && challengeCount) || (!key && keyCount)) return E_POINTER;
    HCRYPTPROV provider = 0;
    HRESULT hr = CCryptProvider::Shared(provider);
    if (FAILED(hr)) return hr;
    ScopedCryptHash hash;
    if (!CryptCreateHash(provider, CALG_SHA1, 0, 0, hash.Receive())) return HResultFromLastError();
    // Key bytes go in first and challenge bytes second; a zero count skips that CryptHashData
    // call.
    if (keyCount && !CryptHashData(hash.Get(), key, keyCount, 0)) return HResultFromLastError();
    if (challengeCount && !CryptHashData(hash.Get(), challenge, challengeCount, 0)) return HResultFromLastError();
    // The length starts as the buffer's capacity of 20, and the provider writes back the size it
    // wrote.
    DWORD length = 20;
    if (!CryptGetHashParam(hash.Get(), HP_HASHVAL, digest, &length, 0)) return HResultFromLastError();
    *digestLength = length;
    return S_OK;
}

HRESULT GenerateRandomBytes(BYTE* buffer, DWORD count)
{
    HCRYPTPROV provider = 0;
    HRESULT hr = CCryptProvider::Shared(provider);
    if (FAILED(hr)) return hr;
    if (!CryptGenRandom(provider, count, buffer)) return HResultFromLastError();
    return S_OK;
}
