#pragma once
#include <string>
#include <string_view>

// A WQL string literal in single quotes. WMI reads a backslash in a literal as an escape of the next character, so
// backslashes and quotes of the text are escaped with one: "Bob's \VM" becomes 'Bob\'s \\VM', which matches that
// name and no other (a doubled quote would end the literal early instead).
std::wstring QuoteWqlString(std::wstring_view text);
