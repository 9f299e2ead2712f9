/*
 * Builds one-line captions by putting texts into a format by hand, so no text is ever read as a
 * format.
 */
#include "RecordCaption.h"

std::wstring NamedRecordCaption(const std::wstring& format, const std::wstring& name, const std::wstring& comment)
{
    return comment.empty() ? name : FillTextFormat(format, name, comment);
}

std::wstring FillTextFormat(const std::wstring& format, const std::wstring& first, const std::wstring& second)
{
    std::wstring caption;
    const std::wstring* next[] = {&first, &second};
    size_t used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A third "%s" is copied as is: "%s (%s) %s" with "A" and "B" gives "A (B) %s".
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's' && used < 2) {
            caption += *next[used++];
            ++i;
        } else {
            caption += format[i];
        }
    }
    return caption;
}
