#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <string_view>

// An option string: name=value pairs joined by "&", names and values UTF-8 and URL-escaped. It is how a plug-in keeps
// its settings (stored unparsed by the host, in the registry and in data files) and how action parameters reach the
// agent, so both directions must stay byte-for-byte what earlier versions wrote and read, odd corners included.
//
// Names compare as exact bytes (case matters), each name occurs once, and the order of the pairs carries no meaning.
// The map is ordered only so that Render gives the same text for the same settings every time.
class CGavelinParams {
public:
    using Map = std::map<std::string, std::string>;

    // Adds the pairs of the text to the map (a later pair replaces an earlier value of its name). Null or empty text
    // adds nothing. The text is narrowed through the thread's ANSI code page and then read as UTF-8 bytes. False only
    // when memory runs out; the map is then as it was.
    bool Parse(const wchar_t* text) noexcept;

    // The value of the name, empty when the name is absent (callers cannot tell the two apart).
    std::wstring GetParam(const wchar_t* name) const;
    // Sets the pair. Both texts are taken up to their first NUL and converted strictly to UTF-8; false (and nothing
    // set) when either is not valid UTF-16 or the name is null.
    bool AddParam(const wchar_t* name, const wchar_t* value);

    // Reads the value as by "%lu"; leaves `value` unchanged (and answers false) when no number can be read.
    bool GetNumber(const wchar_t* name, DWORD& value) const;
    // Writes the number as "%u".
    bool AddNumber(const wchar_t* name, DWORD value);

    // The whole map as an option string; an empty map gives an empty text.
    std::wstring Render() const;

    // Byte-level access for code that moves values it does not interpret. Texts are cut at their first NUL byte, as a
    // parsed name or value would be.
    void SetBytes(std::string_view name, std::string_view value);
    const Map& Pairs() const { return m_pairs; }
    void Clear() { m_pairs.clear(); }

private:
    Map m_pairs;
};
