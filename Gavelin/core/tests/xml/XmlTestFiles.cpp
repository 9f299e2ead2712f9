/*
 * Raw file helpers for the XML tests: read a whole file, write bytes in place of any existing
 * file, and list the names in a folder. The handles are closed by ScopedHandle and
 * ScopedFindHandle.
 */
#include "XmlTestFiles.h"

#include "base/ScopedHandle.h"

std::string ReadBytes(const std::wstring& path, bool* ok)
{
    if (ok) *ok = false;
    // The share flags include delete, so a file can be read while other handles on it are open.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid()) return std::string();
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    if (ok) *ok = true;
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file. Share mode 0 keeps other opens out while it is
    // written.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file.IsValid()) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::wstring ListFolder(const std::wstring& folder)
{
    std::wstring names;
    WIN32_FIND_DATAW data;
    // Names come in the order FindNextFileW returns them, joined with "|", for example
    // "a.gvdata|b.gvdata". An empty or missing folder gives "".
    ScopedFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) return names;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!names.empty()) names += L"|";
        names += name;
    } while (FindNextFileW(find.Get(), &data));
    return names;
}
