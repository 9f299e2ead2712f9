#include "Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 76;

int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string EncodeBase64(const std::vector<BYTE>& bytes)
{
    std::string digits;
    digits.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        DWORD group = bytes[i] << 16;
        if (i + 1 < bytes.size()) group |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        digits.push_back(kAlphabet[(group >> 18) & 63]);
        digits.push_back(kAlphabet[(group >> 12) & 63]);
        digits.push_back(i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=');
        digits.push_back(i + 2 < bytes.size() ? kAlphabet[group & 63] : '=');
    }
    std::string text;
    text.reserve(digits.size() + digits.size() / kLineLength * 2);
    for (size_t i = 0; i < digits.size(); i += kLineLength) {
        if (i) text += "\r\n";
        text.append(digits, i, kLineLength);
    }
    return text;
}

std::vector<BYTE> DecodeBase64(std::string_view text)
{
    std::vector<BYTE> bytes;
    bytes.reserve(text.size() * 3 / 4);
    DWORD bits = 0;
    int bitCount = 0;
    for (char c : text) {
        int value = DigitValue(c);
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<DWORD>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<BYTE>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}
