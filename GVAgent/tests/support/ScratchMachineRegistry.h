#pragma once
#include <windows.h>

#include <string>

// Redirects HKEY_LOCAL_MACHINE of this process into a fresh scratch key for the life of the object (the services'
// settings live there), and deletes that key afterwards. Product code keeps using the predefined key.
class ScratchMachineRegistry {
public:
    ScratchMachineRegistry();
    ~ScratchMachineRegistry();
    ScratchMachineRegistry(const ScratchMachineRegistry&) = delete;
    ScratchMachineRegistry& operator=(const ScratchMachineRegistry&) = delete;

    HKEY Root() const { return m_root; }

private:
    HKEY m_root = nullptr;
    std::wstring m_path;
};
