#include "NetworkNeighborhood.h"

#include <winnetwk.h>

#include "NetworkContextRoute.h"

#include <new>

namespace {

constexpr DWORD kInitialBufferSize = 16384;
constexpr DWORD kMaximumBufferSize = 1024 * 1024;

// The domains and containers of the network, through the platform's router.
const NetworkEnumRoute kGlobalRoute = {WNetOpenEnumW, WNetEnumResourceW, WNetCloseEnum};

// An open enumeration, closed through the route that opened it.
class RouteEnumeration {
public:
    RouteEnumeration(const NetworkEnumRoute& route, HANDLE handle) : m_route(route), m_handle(handle) {}
    ~RouteEnumeration() { m_route.CloseEnum(m_handle); }
    RouteEnumeration(const RouteEnumeration&) = delete;
    RouteEnumeration& operator=(const RouteEnumeration&) = delete;

private:
    const NetworkEnumRoute& m_route;
    HANDLE m_handle;
};

// Whether text is null or a string that lies wholly, terminator included, inside [begin, end). An entry's strings are
// written behind it in the same buffer; a pointer elsewhere is not ours to follow.
bool IsStringInBuffer(const wchar_t* text, const void* begin, const void* end)
{
    if (!text) return true;
    auto first = reinterpret_cast<ULONG_PTR>(begin);
    auto last = reinterpret_cast<ULONG_PTR>(end);
    auto at = reinterpret_cast<ULONG_PTR>(text);
    if (at < first || at >= last) return false;
    for (; last - at >= sizeof(wchar_t); at += sizeof(wchar_t)) {
        if (*reinterpret_cast<const wchar_t*>(at) == L'\0') return true;
    }
    return false;
}

} // namespace

HRESULT ReadNetworkEntries(const NetworkEntryReader& read, NetworkComputerList& computers)
{
    try {
        // NETRESOURCEW holds pointers: keep the buffer pointer-aligned.
        std::vector<ULONG_PTR> buffer(kInitialBufferSize / sizeof(ULONG_PTR));
        NetworkComputerList found;
        for (;;) {
            DWORD capacity = static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR));
            DWORD size = capacity;
            DWORD count = 1;
            DWORD result = read(buffer.data(), &size, &count);
            if (result == ERROR_NO_MORE_ITEMS) break;
            if (result == ERROR_MORE_DATA) {
                // The reader does not move on past an entry that did not fit: asking again with the same buffer would
                // loop for ever.
                if (size <= capacity || size > kMaximumBufferSize) return HRESULT_FROM_WIN32(ERROR_MORE_DATA);
                buffer.assign((size + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR), 0);
                continue;
            }
            if (result != NO_ERROR) return HRESULT_FROM_WIN32(result);
            if (count == 0) break;
            // One entry was asked for, so one is read whatever count came back, and only from inside the buffer: an
            // enumeration under Wine has answered with a larger count and pointers to elsewhere.
            const auto& entry = *reinterpret_cast<const NETRESOURCEW*>(buffer.data());
            const BYTE* end = reinterpret_cast<const BYTE*>(buffer.data()) + capacity;
            if (!IsStringInBuffer(entry.lpRemoteName, buffer.data(), end)) continue;
            if (!IsStringInBuffer(entry.lpComment, buffer.data(), end)) continue;
            if (!entry.lpRemoteName || !*entry.lpRemoteName) continue;
            found.emplace_back(entry.lpRemoteName, entry.lpComment ? entry.lpComment : L"");
        }
        computers = std::move(found);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    }
}

HRESULT EnumerateNetworkComputers(const wchar_t* container, NetworkComputerList& computers, BOOL ownContext)
{
    computers.clear();
    const NetworkEnumRoute& route = ownContext ? g_networkContextRoute : kGlobalRoute;
    HANDLE handle = nullptr;
    DWORD opened;
    if (ownContext) {
        opened = route.OpenEnum(RESOURCE_CONTEXT, RESOURCETYPE_ANY, 0, nullptr, &handle);
    } else {
        NETRESOURCEW resource = {};
        resource.dwScope = RESOURCE_GLOBALNET;
        resource.dwType = RESOURCETYPE_ANY;
        resource.dwDisplayType = RESOURCEDISPLAYTYPE_DOMAIN;
        resource.dwUsage = RESOURCEUSAGE_CONTAINER;
        resource.lpRemoteName = const_cast<wchar_t*>(container && *container ? container : nullptr);
        resource.lpProvider = const_cast<wchar_t*>(L"Microsoft Windows Network");
        opened = route.OpenEnum(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &resource, &handle);
    }
    if (opened != NO_ERROR) return HRESULT_FROM_WIN32(opened);

    RouteEnumeration enumeration(route, handle);
    return ReadNetworkEntries(
        [&route, handle](void* buffer, DWORD* size, DWORD* count) {
            return route.EnumResource(handle, count, buffer, size);
        },
        computers);
}
