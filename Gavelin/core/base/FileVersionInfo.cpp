/*
 * Reads a file's whole version resource into an owned byte block and answers queries on it with
 * VerQueryValueW. Queries return FALSE, empty or NULL until a Load succeeds; the pointers they
 * hand out point into the block and hold only until the next Load or the object's end.
 */
#include "FileVersionInfo.h"

#include "ProgramPaths.h"
#include "Text.h"

BOOL CFileVersionInfo::Load(const wchar_t* path)
{
    // Whatever happens below, no text of a file loaded before may answer for this one.
    m_block.clear();
    if (path) {
        // A path longer than MAX_PATH characters is cut there.
        m_filePath.assign(path, wcsnlen(path, MAX_PATH));
    } else {
        if (FAILED(GetModulePath(nullptr, m_filePath))) return FALSE;
    }
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(m_filePath.c_str(), &handle);
    if (size == 0) return FALSE;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(m_filePath.c_str(), 0, size, block.data())) return FALSE;
    m_block = std::move(block);
    return TRUE;
}

BOOL CFileVersionInfo::QueryStringValue(const wchar_t* name, LPVOID* value, UINT* length) const
{
    if (m_block.empty() || !name) return FALSE;
    void* block = const_cast<BYTE*>(m_block.data());
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(block, L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translations), &bytes) ||
        bytes < sizeof(Translation)) {
        return FALSE;
    }
    // The first translation gives the sub-block key as two four-digit hex words: language 0x0411
    // with code page 932 (0x03A4) and "LegalCopyright" gives
    // \StringFileInfo\041103a4\LegalCopyright.
    std::wstring subBlock =
        Format(L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage, name);
    return VerQueryValueW(block, subBlock.c_str(), value, length);
}

std::wstring CFileVersionInfo::GetStringValue(const wchar_t* name) const
{
    LPVOID value = nullptr;
    UINT length = 0;
    if (!QueryStringValue(name, &value, &length) || !value) return std::wstring();
    const wchar_t* text = static_cast<const wchar_t*>(value);
    // length counts characters and may include the terminator; wcsnlen stops at the first null
    // within it.
    return std::wstring(text, wcsnlen(text, length));
}

const VS_FIXEDFILEINFO* CFileVersionInfo::GetFixedFileInfo() const
{
    if (m_block.empty()) return nullptr;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(const_cast<BYTE*>(m_block.data()), L"\\", reinterpret_cast<LPVOID*>(&info), &bytes) ||
        bytes < sizeof(VS_FIXEDFILEINFO)) {
        return nullptr;
    }
    return info;
}
