#pragma once
#include <string>

// Windows paths (through Wine's Z: drive) of the build and source trees the tests were built from.
std::wstring BuildPath(const std::wstring& relative = L"");
std::wstring SourcePath(const std::wstring& relative = L"");
// The folder of the programs and of GavelinResource.dll.
std::wstring BinPath(const std::wstring& relative = L"");
// The folder of the fixture DLLs of the core tests.
std::wstring FixturePath(const std::wstring& relative = L"");
// A fresh empty folder below the build tree's test scratch area, removed with its content on destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring Path(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};
