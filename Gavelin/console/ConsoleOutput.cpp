/*
 * Writes text to a set handle or a standard handle under one lock. With Unicode on a console,
 * Write uses WriteConsoleW. Otherwise it encodes through EncodeConsoleText and pushes the bytes
 * through WriteAll.
 */
#include "ConsoleOutput.h"

#include "base/Text.h"

#include <algorithm>

std::string EncodeConsoleText(std::wstring_view text, bool unicode, UINT codePage)
{
    // Raw UTF-16LE, two bytes per character, with no byte-order mark.
    if (unicode) return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return ToCodePage(text, codePage);
}

namespace {

bool IsConsoleHandle(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != FALSE;
}

void WriteAll(HANDLE handle, const std::string& bytes)
{
    size_t offset = 0;
    while (offset < bytes.size()) {
        DWORD written = 0;
        // The 1 MiB cap keeps each chunk within a DWORD; a partial write advances the offset, and
        // a failed or zero-byte write drops the rest.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - offset, 1 << 20));
        if (!WriteFile(handle, bytes.data() + offset, chunk, &written, nullptr) || written == 0) return;
        offset += written;
    }
}

} // namespace

void CConsoleOutput::Write(std::wstring_view text)
{
    if (Silent || text.empty()) return;
    ScopedLock lock(m_lock);
    // The standard handle is fetched at each write, so a change of it takes effect on the next
    // text.
    HANDLE handle = m_handle ? m_handle : GetStdHandle(m_standardHandle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    if (Unicode && IsConsoleHandle(handle)) {
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    WriteAll(handle, EncodeConsoleText(text, Unicode, GetConsoleOutputCP()));
}
