#pragma once
#include <windows.h>

#include <string>

// Redirects HKEY_CURRENT_USER of this process into a fresh key below HKCU\Software\GavelinTests for the life of the
// object, and deletes that key afterwards. Product code keeps using the predefined HKEY_CURRENT_USER.
class ScratchRegistry {
public:
    ScratchRegistry();
    ~ScratchRegistry();
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

    // The scratch key itself (what HKEY_CURRENT_USER now means).
    HKEY Root() const { return m_root; }
    // Its path below the real HKEY_CURRENT_USER.
    const std::wstring& Path() const { return m_path; }

private:
    HKEY m_root = nullptr;
    std::wstring m_path;
};
