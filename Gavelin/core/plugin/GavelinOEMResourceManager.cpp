/*
 * Loads the OEM resource library as a data file from a program folder, after dropping any library
 * held before.
 */
#include "GavelinOEMResourceManager.h"

#include "base/ProgramPaths.h"

HRESULT CGavelinOEMResourceManager::Load()
{
    return Load(GetProgramFolder());
}

HRESULT CGavelinOEMResourceManager::Load(const std::wstring& programFolder)
{
    m_library.Free();
    // The library was freed above, so every failure leaves GetHandle returning NULL.
    if (programFolder.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const std::wstring path = CombinePath(programFolder, kFileName);
    // A missing file reports ERROR_FILE_NOT_FOUND here rather than the loader's own error.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return m_library.Load(path.c_str(), LOAD_LIBRARY_AS_DATAFILE);
}
