#pragma once
#include "CryptHandles.h"

// The platform's base cryptographic provider of the RSA-full type, opened as a verify context: random bytes, SHA-1,
// MD5 and DES for the agent protocol and the stored key code.
class CCryptProvider : public ScopedObject<CryptProviderTraits> {
public:
    // Silent; when the provider says the key set is not defined, opened again with a new key set.
    HRESULT Open();

    // The process's provider, opened on first use and kept for the life of the process: opening costs milliseconds,
    // a hash with the provider at hand about a microsecond. A failed opening is tried again by the next caller.
    static HRESULT Shared(HCRYPTPROV& provider);
};
