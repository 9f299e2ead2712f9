/*
 * Turns the agent's key code into its stored Base64 text and back. Both directions get their DES
 * key from DeriveComputerKey, so any change there makes every value already stored unreadable.
 * Text passes through the thread's ANSI code page on its way in and on its way out. The plain-text
 * buffers are zeroed before they are freed.
 */
#include "KeyCodeCipher.h"

#include "Base64.h"

#include "protocol/CryptHandles.h"
#include "protocol/CryptProvider.h"

#include "base/LastError.h"
#include "base/Text.h"

#include <algorithm>
#include <vector>

namespace {

// DES in CBC mode with PKCS#5 padding and a zero initialisation vector, keyed by the MD5 of the computer name as
// UTF-16LE with its terminating zero.
HRESULT DeriveComputerKey(const std::wstring& computerName, ScopedCryptKey& key)
{
    HCRYPTPROV provider = 0;
    HRESULT hr = CCryptProvider::Shared(provider);
    if (FAILED(hr)) return hr;
    ScopedCryptHash hash;
    if (!CryptCreateHash(provider, CALG_MD5, 0, 0, hash.Receive())) return HResultFromLastError();
    // The count includes the terminating zero: for the name "PC1" it is (3 + 1) * 2 = 8 bytes.
    const DWORD bytes = static_cast<DWORD>((computerName.size() + 1) * sizeof(wchar_t));
    if (!CryptHashData(hash.Get(), reinterpret_cast<const BYTE*>(computerName.c_str()), bytes, 0)) {
        return HResultFromLastError();
    }
    if (!CryptDeriveKey(provider, CALG_DES, hash.Get(), CRYPT_EXPORTABLE, key.Receive())) return HResultFromLastError();
    BYTE iv[8] = {};
    DWORD mode = CRYPT_MODE_CBC;
    DWORD padding = PKCS5_PADDING;
    if (!CryptSetKeyParam(key.Get(), KP_IV, iv, 0) ||
        !CryptSetKeyParam(key.Get(), KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0) ||
        !CryptSetKeyParam(key.Get(), KP_PADDING, reinterpret_cast<const BYTE*>(&padding), 0)) {
        return HResultFromLastError();
    }
    return S_OK;
}

} // namespace

HRESULT GetComputerNameText(std::wstring& name)
{
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &size)) return HResultFromLastError();
    // On success size holds only the copied characters, without the terminating zero, so the name
    // carries no trailing zero.
    name.assign(buffer, size);
    return S_OK;
}

HRESULT EncipherKeyCode(const std::wstring& computerName, const std::wstring& keyCode, std::wstring& stored)
{
    ScopedCryptKey key;
    HRESULT hr = DeriveComputerKey(computerName, key);
    if (FAILED(hr)) return hr;
    std::string plain = ToCodePage(keyCode, CP_THREAD_ACP);
    DWORD length = static_cast<DWORD>(plain.size());
    DWORD needed = length;
    // This first call only asks for the padded length: with PKCS#5 padding on 8-byte blocks, 5
    // bytes become 8 and 8 bytes become 16.
    if (!CryptEncrypt(key.Get(), 0, TRUE, 0, nullptr, &needed, 0)) return HResultFromLastError();
    // The buffer must hold both the plain text, which is copied in first, and the longer cipher
    // text that is written over it in place.
    std::vector<BYTE> buffer(std::max(needed, length));
    std::copy(plain.begin(), plain.end(), buffer.begin());
    if (!CryptEncrypt(key.Get(), 0, TRUE, 0, buffer.data(), &length, static_cast<DWORD>(buffer.size()))) {
        SecureZeroMemory(buffer.data(), buffer.size());
        return HResultFromLastError();
    }
    // After encryption, length holds the size of the cipher text; anything past it is cut off
    // before encoding.
    buffer.resize(length);
    std::string text = EncodeBase64(buffer);
    stored = FromCodePage(text, CP_THREAD_ACP);
    SecureZeroMemory(plain.data(), plain.size());
    return S_OK;
}

HRESULT DecipherKeyCode(const std::wstring& computerName, const std::wstring& stored, std::wstring& keyCode)
{
    std::vector<BYTE> buffer = DecodeBase64(ToCodePage(stored, CP_THREAD_ACP));
    // Text that decodes to no bytes at all is refused before any key is derived.
    if (buffer.empty()) return NTE_BAD_DATA;
    ScopedCryptKey key;
    HRESULT hr = DeriveComputerKey(computerName, key);
    if (FAILED(hr)) return hr;
    DWORD length = static_cast<DWORD>(buffer.size());
    // CryptDecrypt checks the padding and strips it, leaving the plain text's size in length; on
    // failure it returns its error and leaves keyCode untouched.
    if (!CryptDecrypt(key.Get(), 0, TRUE, 0, buffer.data(), &length)) return HResultFromLastError();
    keyCode = FromCodePage(std::string(reinterpret_cast<const char*>(buffer.data()), length), CP_THREAD_ACP);
    SecureZeroMemory(buffer.data(), buffer.size());
    return S_OK;
}
