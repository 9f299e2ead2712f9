#pragma once
#include <string>

// Whether a text can stand as an XML element name without a namespace prefix (the XML 1.0 Name production, colon
// excluded). Asset property names become element names of the data file and must be checked before they are stored.
bool IsValidXmlElementName(std::wstring_view name);

// The text with every character XML 1.0 cannot carry replaced by U+FFFD: control characters other than tab, line feed
// and carriage return, U+FFFE, U+FFFF and unpaired surrogates.
std::wstring ReplaceNonXmlCharacters(std::wstring_view text);
