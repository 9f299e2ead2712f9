/*
 * Writes the bytes to a new file beside the target, flushes it and renames it over the target,
 * deleting the new file when writing or renaming fails.
 */
#include "ReplaceFileContents.h"

#include "base/Guid.h"
#include "base/LastError.h"
#include "base/ScopedHandle.h"

#include <algorithm>

namespace {

HRESULT WriteAll(HANDLE file, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB (1 << 20 bytes) per call keeps the count within a DWORD; 2.5 MiB takes at
        // least three calls of 1, 1 and 0.5 MiB.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return HResultFromLastError();
        // A write that reports success but takes no bytes would otherwise repeat forever.
        if (written == 0) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
        done += written;
    }
    if (!FlushFileBuffers(file)) return HResultFromLastError();
    return S_OK;
}

} // namespace

HRESULT ReplaceFileContents(const wchar_t* path, const std::string& bytes)
{
    if (!path || !*path) return E_INVALIDARG;
    GUID id;
    HRESULT hr = CreateGuid(id);
    if (FAILED(hr)) return hr;
    // Beside the target, so that the final rename stays on one volume and cannot be half done.
    std::wstring temporary = std::wstring(path) + L"." + GuidToString(id).substr(1, 8) + L".tmp";

    // CREATE_NEW fails instead of overwriting when a file of that name already exists.
    ScopedHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return HResultFromLastError();
    hr = WriteAll(file.Get(), bytes);
    // The handle is closed before the rename, so the file is no longer held open when it is moved.
    file.Reset();
    if (SUCCEEDED(hr) && !MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        hr = HResultFromLastError();
    }
    if (FAILED(hr)) DeleteFileW(temporary.c_str());
    return hr;
}
