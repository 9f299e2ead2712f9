#include "GavelinParams.h"

#include "Text.h"

#include <cstring>

namespace {

bool IsUnsafe(unsigned char c)
{
    if (c < 0x20 || c >= 0x7F) return true;
    return std::strchr("\"#$%&+,;<=>?@[\\]^`{|}", c) != nullptr;
}

void AppendEscaped(const std::string& bytes, std::string& out)
{
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char c : bytes) {
        if (c == ' ') {
            out.push_back('+');
        } else if (IsUnsafe(c)) {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One name or value being decoded. A decoded zero byte ends it: what follows up to the next delimiter is read but
// dropped, as a C string decoded in place would lose it.
struct Token {
    std::string text;
    bool ended = false;

    void Put(char c)
    {
        if (ended) return;
        if (c == '\0') {
            ended = true;
            return;
        }
        text.push_back(c);
    }
};

// Decodes the character at `i` into the token and moves past it. False when a "%" is followed by something other than
// two hexadecimal digits: the reading of the whole text ends there.
bool DecodeOne(const std::string& s, size_t& i, Token& token)
{
    const char c = s[i];
    if (c == '+') {
        token.Put(' ');
        ++i;
        return true;
    }
    if (c != '%') {
        token.Put(c);
        ++i;
        return true;
    }
    if (s.size() - i < 3) {
        // Fewer than two characters after the "%": a zero byte, which ends the token.
        token.Put('\0');
        ++i;
        return true;
    }
    const int high = HexValue(s[i + 1]);
    const int low = HexValue(s[i + 2]);
    if (high < 0 || low < 0) return false;
    token.Put(static_cast<char>(high * 16 + low));
    i += 3;
    return true;
}

void ParseBytes(const std::string& s, CGavelinParams::Map& pairs)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        Token name;
        while (i < n && s[i] != '=' && s[i] != '&') {
            if (!DecodeOne(s, i, name)) {
                pairs[name.text] = std::string();
                return;
            }
        }
        Token value;
        if (i < n && s[i] == '=') {
            ++i;
            // A "#" ends the value without being consumed: the text from there on is the next pair's name.
            while (i < n && s[i] != '&' && s[i] != '#') {
                if (!DecodeOne(s, i, value)) {
                    pairs[name.text] = value.text;
                    return;
                }
            }
        }
        if (i < n && s[i] == '&') ++i;
        pairs[name.text] = value.text;
    }
}

std::string CutAtNul(std::string_view text)
{
    const size_t nul = text.find('\0');
    return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

} // namespace

bool CGavelinParams::Parse(const wchar_t* text) noexcept
{
    try {
        if (!text || !*text) return true;
        const std::string bytes = ToCodePage(text, CP_THREAD_ACP);
        Map pairs = m_pairs;
        ParseBytes(bytes, pairs);
        m_pairs.swap(pairs);
        return true;
    } catch (...) {
        return false;
    }
}

std::wstring CGavelinParams::GetParam(const wchar_t* name) const
{
    if (!name) return std::wstring();
    std::string key;
    if (!Utf8FromWide(name, key)) return std::wstring();
    auto found = m_pairs.find(key);
    if (found == m_pairs.end()) return std::wstring();
    return FromUtf8(found->second);
}

bool CGavelinParams::AddParam(const wchar_t* name, const wchar_t* value)
{
    if (!name) return false;
    std::string key;
    std::string bytes;
    if (!Utf8FromWide(name, key)) return false;
    if (value && !Utf8FromWide(value, bytes)) return false;
    m_pairs[key] = bytes;
    return true;
}

bool CGavelinParams::GetNumber(const wchar_t* name, DWORD& value) const
{
    return TryParseULong(GetParam(name).c_str(), value);
}

bool CGavelinParams::AddNumber(const wchar_t* name, DWORD value)
{
    return AddParam(name, Format(L"%u", static_cast<unsigned>(value)).c_str());
}

std::wstring CGavelinParams::Render() const
{
    std::string out;
    for (const auto& [name, value] : m_pairs) {
        AppendEscaped(name, out);
        if (!value.empty()) {
            out.push_back('=');
            AppendEscaped(value, out);
        }
        out.push_back('&');
    }
    if (!out.empty()) out.pop_back();
    // Every byte is ASCII by now, so widening is the same in any ANSI code page.
    return std::wstring(out.begin(), out.end());
}

void CGavelinParams::SetBytes(std::string_view name, std::string_view value)
{
    m_pairs[CutAtNul(name)] = CutAtNul(value);
}
