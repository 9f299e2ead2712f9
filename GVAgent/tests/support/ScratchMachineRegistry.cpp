/*
 * Gives the process a throwaway HKEY_LOCAL_MACHINE: a key under HKEY_CURRENT_USER named after a
 * new GUID, mapped over the predefined key until the destructor removes the mapping and deletes
 * the tree. Failures are reported with ADD_FAILURE and do not stop the test.
 */
#include "ScratchMachineRegistry.h"

#include "base/Guid.h"

#include <gtest/gtest.h>

ScratchMachineRegistry::ScratchMachineRegistry()
{
    GUID id;
    CreateGuid(id);
    // A new GUID per object keeps concurrent or leftover runs from sharing a key.
    m_path = L"Software\\GavelinTests\\Machine-" + GuidToString(id);
    LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root,
                                 nullptr);
    if (error != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot create the scratch key: " << error;
        return;
    }
    error = RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_root);
    if (error != ERROR_SUCCESS) ADD_FAILURE() << "RegOverridePredefKey failed: " << error;
}

ScratchMachineRegistry::~ScratchMachineRegistry()
{
    // The mapping goes before the key is deleted, so HKEY_LOCAL_MACHINE never points at a deleted
    // key.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (m_root) RegCloseKey(m_root);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
}
