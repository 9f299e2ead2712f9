#include "XmlPrologCheck.h"

#include "XmlDom.h"

#include <string>

namespace {

enum class Encoding { Bytes, Utf16LittleEndian, Utf16BigEndian, Unreadable, Unknown };

bool StartsWith(std::string_view bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < prefix.size()) return false;
    size_t i = 0;
    for (unsigned char c : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != c) return false;
    }
    return true;
}

// The encoding as the parser would guess it from the first four bytes, and how many bytes of a byte order mark
// come first.
Encoding DetectEncoding(std::string_view bytes, bool complete, size_t& skip)
{
    skip = 0;
    if (bytes.size() < 4 && !complete) return Encoding::Unknown;
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}) || StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) ||
        StartsWith(bytes, {0x00, 0x00, 0x00, 0x3C}) || StartsWith(bytes, {0x3C, 0x00, 0x00, 0x00}) ||
        StartsWith(bytes, {0x00, 0x00, 0x3C, 0x00}) || StartsWith(bytes, {0x00, 0x3C, 0x00, 0x00}) ||
        StartsWith(bytes, {0x4C, 0x6F, 0xA7, 0x94})) {
        return Encoding::Unreadable;
    }
    if (StartsWith(bytes, {0xFF, 0xFE})) {
        skip = 2;
        return Encoding::Utf16LittleEndian;
    }
    if (StartsWith(bytes, {0xFE, 0xFF})) {
        skip = 2;
        return Encoding::Utf16BigEndian;
    }
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) skip = 3;
    if (StartsWith(bytes, {0x3C, 0x00, 0x3F, 0x00})) return Encoding::Utf16LittleEndian;
    if (StartsWith(bytes, {0x00, 0x3C, 0x00, 0x3F})) return Encoding::Utf16BigEndian;
    return Encoding::Bytes;
}

// The characters of the bytes as far as they are whole. Markup is ASCII in every encoding read here, so a multi-byte
// character stands as its bytes: it never looks like a delimiter.
std::u16string Characters(std::string_view bytes, Encoding encoding)
{
    std::u16string units;
    if (encoding == Encoding::Bytes) {
        for (char c : bytes) units.push_back(static_cast<unsigned char>(c));
        return units;
    }
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(bytes[i]);
        const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(encoding == Encoding::Utf16LittleEndian ? static_cast<char16_t>(a | (b << 8))
                                                                : static_cast<char16_t>((a << 8) | b));
    }
    return units;
}

bool HasAt(const std::u16string& text, size_t at, std::string_view ascii, bool ignoreCase = false)
{
    if (text.size() - at < ascii.size()) return false;
    for (size_t i = 0; i < ascii.size(); ++i) {
        char16_t c = text[at + i];
        char16_t want = static_cast<unsigned char>(ascii[i]);
        if (ignoreCase && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != want) return false;
    }
    return true;
}

}  // namespace

XmlPrologVerdict ScanXmlProlog(std::string_view bytes, bool complete)
{
    size_t skip = 0;
    const Encoding encoding = DetectEncoding(bytes, complete, skip);
    if (encoding == Encoding::Unknown) return XmlPrologVerdict::NeedMore;
    if (encoding == Encoding::Unreadable) return XmlPrologVerdict::Unreadable;
    const std::u16string text = Characters(bytes.substr(skip), encoding);
    // Ends inside the prolog: more bytes may tell, and without more the parser refuses the file anyway.
    const XmlPrologVerdict open = complete ? XmlPrologVerdict::NoDocumentType : XmlPrologVerdict::NeedMore;
    size_t at = 0;
    for (;;) {
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n')) {
            ++at;
        }
        if (at == text.size()) return open;
        if (text[at] != u'<') return XmlPrologVerdict::NoDocumentType;
        if (text.size() - at < 2) return open;
        if (text[at + 1] == u'?') {
            const size_t end = text.find(u"?>", at + 2);
            if (end == std::u16string::npos) return open;
            at = end + 2;
            continue;
        }
        if (text[at + 1] != u'!') return XmlPrologVerdict::NoDocumentType;  // the root element
        if (text.size() - at < 9) return complete ? XmlPrologVerdict::NoDocumentType : XmlPrologVerdict::NeedMore;
        if (HasAt(text, at, "<!--")) {
            const size_t end = text.find(u"-->", at + 4);
            if (end == std::u16string::npos) return open;
            at = end + 3;
            continue;
        }
        // Written in capitals by the standard; a parser that took other cases must not slip past.
        if (HasAt(text, at, "<!DOCTYPE", true)) return XmlPrologVerdict::DocumentType;
        return XmlPrologVerdict::NoDocumentType;
    }
}

HRESULT XmlCheckNoDocumentType(IStream* stream)
{
    if (!stream) return E_POINTER;
    LARGE_INTEGER start = {};
    HRESULT hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    std::string bytes;
    // The prolog is usually a few dozen bytes; a long one is read in growing steps, so each rescan costs no more
    // than the reads before it.
    ULONG step = 4096;
    XmlPrologVerdict verdict = XmlPrologVerdict::NeedMore;
    while (verdict == XmlPrologVerdict::NeedMore) {
        const size_t had = bytes.size();
        bytes.resize(had + step);
        ULONG read = 0;
        hr = stream->Read(bytes.data() + had, step, &read);
        if (FAILED(hr)) return hr;
        bytes.resize(had + read);
        verdict = ScanXmlProlog(bytes, read == 0);
        step *= 2;
    }
    hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    return verdict == XmlPrologVerdict::NoDocumentType ? S_OK : E_XML_INVALID_DATA;
}
