#pragma once
#include "base/Module.h"

#include <string>

// The optional OEM resource library "GavelinOemResource.dll" beside the program, loaded as a data file. When present
// it may hold the main window's title (string 2092), the about box's title (2093), splash bitmaps and about banners,
// each taken before the program's own.
class CGavelinOEMResourceManager {
public:
    static constexpr const wchar_t* kFileName = L"GavelinOemResource.dll";

    CGavelinOEMResourceManager() = default;
    virtual ~CGavelinOEMResourceManager() = default;
    CGavelinOEMResourceManager(const CGavelinOEMResourceManager&) = delete;
    CGavelinOEMResourceManager& operator=(const CGavelinOEMResourceManager&) = delete;

    // Frees what was held, then loads the library from the running program's folder: 0x80070002 when there is no such
    // file (not an error for the GUI, which then uses its own resources), HRESULT_FROM_WIN32 of the failure when it
    // does not load.
    HRESULT Load();
    // The same from another folder.
    HRESULT Load(const std::wstring& programFolder);

    // NULL when no library is held.
    HMODULE GetHandle() const { return m_library.Get(); }

private:
    CModule m_library;
};
