#include "DefaultData.h"

#include "GavelinDataXmlSerializer.h"
#include "base/LastError.h"

#include <shlwapi.h>

HRESULT LoadDefaultData(CGavelinData& data)
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0) return HResultFromLastError();
    if (length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    if (!PathRemoveFileSpecW(path) || !PathAppendW(path, kDefaultDataFileName)) {
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    CGavelinDataXmlSerializer serializer;
    return serializer.LoadFromFile(path, data);
}
