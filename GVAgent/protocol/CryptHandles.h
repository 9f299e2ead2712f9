#pragma once
#include <windows.h>

#include <wincrypt.h>

#include "base/ScopedObject.h"

// A CryptoAPI hash object.
using CryptHashTraits = NullHandleTraits<HCRYPTHASH, CryptDestroyHash>;
using ScopedCryptHash = ScopedObject<CryptHashTraits>;

// A CryptoAPI key; a derived key lives only as long as one encipherment.
using CryptKeyTraits = NullHandleTraits<HCRYPTKEY, CryptDestroyKey>;
using ScopedCryptKey = ScopedObject<CryptKeyTraits>;

// A CryptoAPI provider context.
struct CryptProviderTraits {
    using Handle = HCRYPTPROV;
    static Handle Invalid() noexcept { return 0; }
    static bool IsValid(Handle provider) noexcept { return provider != 0; }
    static void Close(Handle provider) noexcept { CryptReleaseContext(provider, 0); }
};
