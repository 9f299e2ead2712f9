#pragma once
#include <string>

// A named record with an optional comment as one line (a network or group in the tree, a group in its check list):
// the name alone, or the format (two "%s", string 2082 or 2083) with the name and the comment when there is one.
// The names are the user's: they are put in as text, never read as a format.
std::wstring NamedRecordCaption(const std::wstring& format, const std::wstring& name, const std::wstring& comment);
// The format with its first two "%s" replaced by the two texts, taken as text (a "%" in them stays as it is).
std::wstring FillTextFormat(const std::wstring& format, const std::wstring& first, const std::wstring& second);
