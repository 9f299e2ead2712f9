/*
 * Turns an error code into its message text through FormatMessageW, picking a message module by
 * the code's range and otherwise the caller's module or the system table; GetErrorText wraps it
 * with a fixed buffer and a second try without the caller's module.
 */
#include "ErrorText.h"

#include "Module.h"
#include "ScopedHandle.h"

#include <cstring>

namespace {

} // namespace

DWORD FormatErrorMessage(DWORD code, LPWSTR buffer, DWORD* bufferBytes, LPCWSTR module)
{
    const wchar_t* source = module;
    DWORD messageId = code;
    if (code >= 0x80070834 && code <= 0x80070BB6) {
        source = L"netmsg.dll";
        // Only the low word is looked up in those modules: 0x80070835 becomes message 0x0835.
        messageId = code & 0xFFFF;
    } else if (code >= 0x80072EE0 && code <= 0x80072F8E) {
        source = L"wininet.dll";
        messageId = code & 0xFFFF;
    }

    CModule library;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    if (source && SUCCEEDED(library.Load(source, LOAD_LIBRARY_AS_DATAFILE))) {
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    } else {
        // The system's table knows the code itself, not its low word.
        messageId = code;
    }

    ScopedLocalMemory text;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text itself and writes its
    // address into the slot that text hands out.
    DWORD length = FormatMessageW(flags, library.Get(), messageId, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<LPWSTR>(text.Receive()), 0, nullptr);
    if (length == 0) {
        // A failure must never read as success, even when the call left no error behind.
        DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
    }

    // The length leaves out the terminator, so one character is added: 10 characters need 22
    // bytes.
    const DWORD needed = (length + 1) * sizeof(wchar_t);
    if (buffer && bufferBytes && needed <= *bufferBytes) {
        memcpy(buffer, static_cast<const wchar_t*>(text.Get()), needed);
        return ERROR_SUCCESS;
    }
    if (bufferBytes) *bufferBytes = needed;
    return ERROR_MORE_DATA;
}

BOOL GetErrorText(DWORD code, std::wstring& text, LPCWSTR module)
{
    wchar_t buffer[513] = {};
    DWORD bytes = sizeof(buffer);
    DWORD error = FormatErrorMessage(code, buffer, &bytes, module);
    // ERROR_MR_MID_NOT_FOUND means the module lacks the message; the second call reads the system
    // table instead.
    if (module && error == ERROR_MR_MID_NOT_FOUND) {
        bytes = sizeof(buffer);
        error = FormatErrorMessage(code, buffer, &bytes, nullptr);
    }
    if (error != ERROR_SUCCESS) return FALSE;
    text = buffer;
    return TRUE;
}
