#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The version resource of one file.
class CFileVersionInfo {
public:
    CFileVersionInfo() = default;
    virtual ~CFileVersionInfo() = default;

    // path NULL: the running program. FALSE when the file has no version resource or cannot be read.
    BOOL Load(const wchar_t* path);
    // A text of the first language and code page listed under \VarFileInfo\Translation, e.g. "LegalCopyright".
    BOOL QueryStringValue(const wchar_t* name, LPVOID* value, UINT* length) const;
    // Convenience: the same text as a string; empty when absent.
    std::wstring GetStringValue(const wchar_t* name) const;
    // The fixed file information; NULL when nothing is loaded.
    const VS_FIXEDFILEINFO* GetFixedFileInfo() const;

    const std::wstring& FilePath() const { return m_filePath; }
    const void* Block() const { return m_block.empty() ? nullptr : m_block.data(); }

private:
    std::wstring m_filePath;
    std::vector<BYTE> m_block;
};
