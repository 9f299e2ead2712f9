#pragma once
#include <windows.h>

#include "base/ScopedObject.h"

// A handle of the service control manager or of one service.
using ServiceHandleTraits = NullHandleTraits<SC_HANDLE, CloseServiceHandle>;
using ScopedServiceHandle = ScopedObject<ServiceHandleTraits>;
