#pragma once
#include <windows.h>

// The three calls of one network enumeration route; their signatures are the platform's WNet calls and a network
// provider's own entry points alike.
struct NetworkEnumRoute {
    DWORD(WINAPI* OpenEnum)(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEW resource, LPHANDLE handle);
    DWORD(WINAPI* EnumResource)(HANDLE handle, LPDWORD count, LPVOID buffer, LPDWORD bufferSize);
    DWORD(WINAPI* CloseEnum)(HANDLE handle);
};

// How the context of this computer (RESOURCE_CONTEXT) is enumerated: the platform's WNet calls. Wine's router answers
// that scope from its own entries and never asks its providers, so a test program that needs the computers around it
// links an object of its own that defines this table (the tests' provider route), and the linker then never takes
// the real one from gvnet, whose file defines nothing else.
extern const NetworkEnumRoute g_networkContextRoute;
