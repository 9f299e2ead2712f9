// Prints what the agent computes, for crypto_check.py to compare with an independent computation:
//   AgentCryptoProbe digest <key code, UTF-8 hex> <challenge hex>    SHA-1 digest as the client sends it
//   AgentCryptoProbe encipher <computer, UTF-8 hex> <key code, UTF-8 hex>    stored form, UTF-8 hex
//   AgentCryptoProbe decipher <computer, UTF-8 hex> <stored form, UTF-8 hex>    key code, UTF-8 hex
// Texts travel as hex so that no console code page stands between the two sides.

#include "agent/KeyCodeCipher.h"
#include "protocol/KeyDigest.h"

#include "base/Text.h"

#include <cstdio>
#include <string>

namespace {

std::string FromHex(const wchar_t* hex)
{
    std::string bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        bytes.push_back(static_cast<char>(wcstoul(std::wstring(hex + i, 2).c_str(), nullptr, 16)));
    }
    return bytes;
}

void PrintHex(const std::string& bytes)
{
    for (unsigned char c : bytes) printf("%02x", c);
    printf("\n");
}

int Run(int argc, wchar_t** argv)
{
    if (argc != 4) return 2;
    std::wstring command = argv[1];
    if (command == L"digest") {
        std::string key = ToCodePage(FromUtf8(FromHex(argv[2])), CP_THREAD_ACP);
        std::string challenge = FromHex(argv[3]);
        BYTE digest[20];
        DWORD length = 0;
        if (FAILED(ComputeKeyDigest(digest, &length, reinterpret_cast<const BYTE*>(challenge.data()),
                                    static_cast<DWORD>(challenge.size()), reinterpret_cast<const BYTE*>(key.data()),
                                    static_cast<DWORD>(key.size())))) {
            return 1;
        }
        PrintHex(std::string(reinterpret_cast<const char*>(digest), length));
        return 0;
    }
    std::wstring computer = FromUtf8(FromHex(argv[2]));
    std::wstring text = FromUtf8(FromHex(argv[3]));
    std::wstring output;
    HRESULT hr = command == L"encipher"   ? EncipherKeyCode(computer, text, output)
                 : command == L"decipher" ? DecipherKeyCode(computer, text, output)
                                          : E_INVALIDARG;
    if (FAILED(hr)) return 1;
    PrintHex(ToUtf8(output));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        return Run(argc, argv);
    } catch (...) {
        return 3;
    }
}
