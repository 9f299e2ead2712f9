// The tests' route for the context of this computer: the enumeration is asked of the network provider registered as
// "Microsoft Windows Network" itself, through its own entry points, as the platform's router does on Windows (Wine's
// does not ask providers for that scope). Linked as an object, this table takes the place of gvnet's.
#include "net/NetworkContextRoute.h"

#include <winnetwk.h>

#include <string>

namespace {

constexpr wchar_t kProviderName[] = L"Microsoft Windows Network";

struct ProviderEntryPoints {
    NetworkEnumRoute route = {};
    bool loaded = false;
};

std::wstring ReadString(HKEY parent, const std::wstring& path, const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    // REG_SZ asked for: a REG_EXPAND_SZ value comes back expanded.
    if (RegGetValueW(parent, path.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return {};
    return value;
}

// The provider's library, found as the router finds it: the provider order, then each provider's name and path.
ProviderEntryPoints LoadProvider()
{
    ProviderEntryPoints provider;
    std::wstring order =
        ReadString(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\NetworkProvider\\Order", L"ProviderOrder");
    size_t start = 0;
    while (start <= order.size()) {
        size_t comma = order.find(L',', start);
        if (comma == std::wstring::npos) comma = order.size();
        std::wstring key = L"System\\CurrentControlSet\\Services\\" + order.substr(start, comma - start) +
                           L"\\NetworkProvider";
        start = comma + 1;
        if (ReadString(HKEY_LOCAL_MACHINE, key, L"Name") != kProviderName) continue;
        // Kept loaded for the life of the program, as the router keeps its providers.
        HMODULE library = LoadLibraryW(ReadString(HKEY_LOCAL_MACHINE, key, L"ProviderPath").c_str());
        if (!library) return provider;
        provider.route.OpenEnum = reinterpret_cast<decltype(provider.route.OpenEnum)>(
            reinterpret_cast<void*>(GetProcAddress(library, "NPOpenEnum")));
        provider.route.EnumResource = reinterpret_cast<decltype(provider.route.EnumResource)>(
            reinterpret_cast<void*>(GetProcAddress(library, "NPEnumResource")));
        provider.route.CloseEnum = reinterpret_cast<decltype(provider.route.CloseEnum)>(
            reinterpret_cast<void*>(GetProcAddress(library, "NPCloseEnum")));
        provider.loaded = provider.route.OpenEnum && provider.route.EnumResource && provider.route.CloseEnum;
        return provider;
    }
    return provider;
}

const ProviderEntryPoints& Provider()
{
    static const ProviderEntryPoints provider = LoadProvider();
    return provider;
}

DWORD WINAPI OpenEnum(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEW resource, LPHANDLE handle)
{
    if (!Provider().loaded) return ERROR_NO_NETWORK;
    return Provider().route.OpenEnum(scope, type, usage, resource, handle);
}

DWORD WINAPI EnumResource(HANDLE handle, LPDWORD count, LPVOID buffer, LPDWORD bufferSize)
{
    return Provider().route.EnumResource(handle, count, buffer, bufferSize);
}

DWORD WINAPI CloseEnum(HANDLE handle)
{
    return Provider().route.CloseEnum(handle);
}

} // namespace

extern const NetworkEnumRoute g_networkContextRoute = {OpenEnum, EnumResource, CloseEnum};
