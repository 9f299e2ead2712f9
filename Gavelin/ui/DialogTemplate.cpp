/*
 * Reads Win32 dialog templates, both the plain and the extended form, and rebuilds one with
 * another font. ReadLayout walks the header with a bounds-checked TemplateReader and records where
 * the style lies, where the title ends and where the first control starts; it then walks every
 * control to learn the template's full size. SetDialogTemplateFont copies the header up to the
 * title, writes a new font block, realigns and appends the controls unchanged. LoadDialogTemplate
 * copies a template out of a module's resources.
 */
#include "DialogTemplate.h"

#include <cstring>

namespace {

// Walks a template; every read is checked against the end, so a damaged template is refused rather than overrun.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool Word(WORD& value) { return Read(&value, sizeof(value)); }
    bool Dword(DWORD& value) { return Read(&value, sizeof(value)); }
    bool Skip(size_t bytes)
    {
        // The test subtracts rather than adding m_offset + bytes, so a huge count cannot wrap
        // around; m_offset never passes m_size.
        if (m_size - m_offset < bytes) return false;
        m_offset += bytes;
        return true;
    }
    // A text, an ordinal (0xFFFF and a WORD) or nothing (0x0000).
    bool SzOrOrd()
    {
        WORD first = 0;
        if (!Word(first)) return false;
        if (first == 0) return true;
        // An ordinal is 0xFFFF followed by one WORD, four bytes in all; otherwise first is already
        // the first character of a text ending in zero.
        if (first == 0xFFFF) return Skip(sizeof(WORD));
        WORD c = first;
        while (c != 0) {
            if (!Word(c)) return false;
        }
        return true;
    }
    bool String(std::wstring& text)
    {
        text.clear();
        for (;;) {
            WORD c = 0;
            if (!Word(c)) return false;
            if (c == 0) return true;
            text += static_cast<wchar_t>(c);
        }
    }
    size_t Offset() const { return m_offset; }

private:
    bool Read(void* out, size_t bytes)
    {
        if (m_size - m_offset < bytes) return false;
        std::memcpy(out, m_data + m_offset, bytes);
        m_offset += bytes;
        return true;
    }

    const BYTE* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

struct Layout {
    DialogTemplateInfo info;
    size_t styleOffset = 0;   // where the style DWORD is
    size_t titleEnd = 0;      // end of the title: the font block starts here
    size_t itemsStart = 0;    // first control (DWORD-aligned), or the end
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
};

size_t AlignDword(size_t offset)
{
    // Rounds up to a multiple of 4: 13 becomes 16, 16 stays 16.
    return (offset + 3) & ~static_cast<size_t>(3);
}

bool ReadLayout(const BYTE* data, size_t size, Layout& layout)
{
    if (!data) return false;
    TemplateReader reader(data, size);
    WORD version = 0, signature = 0;
    if (!reader.Word(version) || !reader.Word(signature)) return false;
    DialogTemplateInfo& info = layout.info;
    // An extended template starts with version 1 and signature 0xFFFF; a plain one starts with its
    // style DWORD, so the two WORDs just read were the style, copied from offset 0.
    info.extended = version == 1 && signature == 0xFFFF;
    if (info.extended) {
        DWORD helpId = 0, exStyle = 0;
        if (!reader.Dword(helpId) || !reader.Dword(exStyle)) return false;
        layout.styleOffset = reader.Offset();
        if (!reader.Dword(info.style)) return false;
    } else {
        layout.styleOffset = 0;
        std::memcpy(&info.style, data, sizeof(DWORD));
        DWORD exStyle = 0;
        if (!reader.Dword(exStyle)) return false;
    }
    // The item count, then x, y, cx and cy as four shorts.
    if (!reader.Word(info.itemCount) || !reader.Skip(4 * sizeof(short))) return false;
    std::wstring title;
    // The menu and the window class, each a text, an ordinal or nothing, then the title.
    if (!reader.SzOrOrd() || !reader.SzOrOrd() || !reader.String(title)) return false;
    layout.titleEnd = reader.Offset();
    // The font block is there only with DS_SETFONT; the extended form puts weight, italic and
    // charset between the point size and the face name.
    info.hasFont = (info.style & DS_SETFONT) != 0;
    if (info.hasFont) {
        if (!reader.Word(info.pointSize)) return false;
        if (info.extended) {
            WORD weight = 0, italicAndCharset = 0;
            if (!reader.Word(weight) || !reader.Word(italicAndCharset)) return false;
            layout.weight = weight;
            layout.italic = LOBYTE(italicAndCharset);
            layout.charset = HIBYTE(italicAndCharset);
        }
        if (!reader.String(info.faceName)) return false;
    }
    // Controls begin on a DWORD boundary; with none, the template ends right after the header,
    // unpadded.
    layout.itemsStart = info.itemCount ? AlignDword(reader.Offset()) : reader.Offset();
    if (layout.itemsStart > size) return false;
    // The controls, to know where the template ends.
    size_t end = reader.Offset();
    TemplateReader items(data, size);
    if (!items.Skip(layout.itemsStart)) return false;
    for (WORD i = 0; i < info.itemCount; ++i) {
        if (!items.Skip(AlignDword(items.Offset()) - items.Offset())) return false;
        // Fixed part of a control: extended is helpID, exStyle, style, four shorts and a DWORD id,
        // 24 bytes; plain is style, exStyle, four shorts and a WORD id, 18 bytes.
        size_t fixed = info.extended ? 3 * sizeof(DWORD) + 4 * sizeof(short) + sizeof(DWORD)
                                     : 2 * sizeof(DWORD) + 4 * sizeof(short) + sizeof(WORD);
        WORD extra = 0;
        // Then the class and the title, and a WORD count of creation-data bytes, which are
        // skipped.
        if (!items.Skip(fixed) || !items.SzOrOrd() || !items.SzOrOrd() || !items.Word(extra) || !items.Skip(extra)) {
            return false;
        }
        end = items.Offset();
    }
    // With no controls, end is where the header stopped.
    info.totalSize = end;
    return true;
}

void Append(std::vector<BYTE>& out, const void* data, size_t bytes)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    out.insert(out.end(), p, p + bytes);
}

}  // namespace

bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplateInfo& info)
{
    Layout layout;
    if (!ReadLayout(data, size, layout)) return false;
    info = layout.info;
    return true;
}

std::vector<BYTE> SetDialogTemplateFont(const BYTE* data, size_t size, const std::wstring& faceName, WORD pointSize)
{
    Layout layout;
    // An empty vector tells the caller that the template could not be read.
    if (!ReadLayout(data, size, layout)) return {};
    // Everything up to the title is kept and any old font block dropped; the style is rewritten at
    // styleOffset, which is 0 for a plain template and 12 for an extended one.
    std::vector<BYTE> out(data, data + layout.titleEnd);
    DWORD style = layout.info.style | DS_SETFONT;
    std::memcpy(out.data() + layout.styleOffset, &style, sizeof(style));
    Append(out, &pointSize, sizeof(pointSize));
    if (layout.info.extended) {
        WORD weight = layout.weight;
        BYTE italicAndCharset[2] = {layout.italic, layout.charset};
        Append(out, &weight, sizeof(weight));
        Append(out, italicAndCharset, sizeof(italicAndCharset));
    }
    Append(out, faceName.c_str(), (faceName.size() + 1) * sizeof(wchar_t));
    // The controls start on a DWORD boundary; their own offsets stay aligned because the copy starts on one too.
    if (layout.info.itemCount) out.resize(AlignDword(out.size()), 0);
    // The controls are copied byte for byte from itemsStart to totalSize, so their contents and
    // count are unchanged.
    out.insert(out.end(), data + layout.itemsStart, data + layout.info.totalSize);
    return out;
}

std::vector<BYTE> LoadDialogTemplate(HMODULE module, UINT id)
{
    // The resource is copied into a vector that the caller owns and can edit; the locked resource
    // memory stays with the module.
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return {};
    const BYTE* begin = static_cast<const BYTE*>(bytes);
    return std::vector<BYTE>(begin, begin + size);
}
