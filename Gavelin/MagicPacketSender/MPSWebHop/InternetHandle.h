#pragma once
#include <windows.h>
#include <wininet.h>

#include "base/ScopedObject.h"

// A WinINet handle (session, connection or request).
using InternetHandleTraits = NullHandleTraits<HINTERNET, InternetCloseHandle>;
using InternetHandle = ScopedObject<InternetHandleTraits>;
