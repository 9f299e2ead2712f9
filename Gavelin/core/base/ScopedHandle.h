#pragma once
#include <windows.h>

#include "ScopedObject.h"

// A kernel handle. Both NULL and INVALID_HANDLE_VALUE mean "none": the platform uses one or the other by call.
struct HandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static bool IsValid(Handle handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { CloseHandle(handle); }
};
using ScopedHandle = ScopedObject<HandleTraits>;

// A FindFirstFileW search.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle handle) noexcept { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    static void Close(Handle handle) noexcept { FindClose(handle); }
};
using ScopedFindHandle = ScopedObject<FindHandleTraits>;

// Memory the platform allocated with LocalAlloc for the caller (FormatMessageW, CommandLineToArgvW, security
// descriptors converted from text).
using LocalMemoryTraits = NullHandleTraits<HLOCAL, LocalFree>;
using ScopedLocalMemory = ScopedObject<LocalMemoryTraits>;
