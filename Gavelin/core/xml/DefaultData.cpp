/*
 * Reads the initial data file from the running program's folder into data; a failed folder lookup
 * returns before any read.
 */
#include "DefaultData.h"

#include "GavelinDataXmlSerializer.h"
#include "base/ProgramPaths.h"

HRESULT LoadDefaultData(CGavelinData& data)
{
    std::wstring folder;
    HRESULT hr = GetModuleFolder(nullptr, folder);
    if (FAILED(hr)) return hr;
    CGavelinDataXmlSerializer serializer;
    return serializer.LoadFromFile(CombinePath(folder, kDefaultDataFileName).c_str(), data);
}
