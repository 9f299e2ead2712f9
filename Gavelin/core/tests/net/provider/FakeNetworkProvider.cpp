// GavelinFakeNetworkProvider.dll: a network provider of the tests. The build's Wine prefix registers it under the name
// "Microsoft Windows Network", so that the network neighbourhood can be enumerated there through the platform's own
// WNetOpenEnum/WNetEnumResource, from a small text file instead of a network.
//
// The file is named by the environment variable GAVELIN_FAKE_NETWORK of the process that enumerates (a Windows path,
// or under Wine a Unix one), and read anew by every opened enumeration. Without the variable, or with a file that
// cannot be read, there is no network: every enumeration is empty.
//
// The file: UTF-8 text, one record a line, fields separated by "|", the last field taking the rest of the line
// (a comment may hold "|"); blank lines and lines that start with "#" are passed over, as are lines of no known kind.
//     domain|<name>|<comment>                        a domain or workgroup
//     computer|<domain>|<name>|<address>|<comment>   a computer of that domain, listed as "\\<name>"; the address
//                                                    (dotted, or empty) is for the tests' own name resolution and is
//                                                    not given out here
//     own|<domain>                                   the domain or workgroup of this computer
// For example:
//     domain|WORKGROUP|Home
//     domain|SALES|Sales floor
//     computer|SALES|SALES-PC1|127.0.0.21|Front desk
//     own|SALES
//
// What is served, each in the order of the file:
//     the provider's top level (no remote name)            the domains, as containers (display type DOMAIN)
//     a domain by name (case-insensitive)                  its computers, as containers (display type SERVER)
//     a computer ("\\<name>")                              nothing (no shares)
//     any other name                                       ERROR_BAD_NET_NAME
//     the context of this computer (RESOURCE_CONTEXT)      the computers of the "own" domain (none without one)
#include <windows.h>
#include <winnetwk.h>
#include <wnnc.h>
// The header declares the provider's entry points without C linkage.
extern "C" {
#include <npapi.h>
}

#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kProviderName[] = L"Microsoft Windows Network";

struct Entry {
    std::wstring remoteName;
    std::wstring comment;
    DWORD displayType;
};

struct Network {
    struct Computer {
        std::wstring domain;
        std::wstring name;
        std::wstring comment;
    };
    std::vector<std::pair<std::wstring, std::wstring>> domains;   // (name, comment)
    std::vector<Computer> computers;
    std::wstring own;
};

// One opened enumeration: its entries and how many have been handed out.
struct Enumeration {
    std::vector<Entry> entries;
    size_t next = 0;
};

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The path of the data file, or empty. A Unix path is turned into Wine's name for it.
std::wstring DataFilePath()
{
    char unixPath[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("GAVELIN_FAKE_NETWORK", unixPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    if (unixPath[0] == '/') {
        using ToDos = WCHAR*(CDECL*)(const char*);
        auto toDos = reinterpret_cast<ToDos>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        if (!toDos) return {};
        WCHAR* dos = toDos(unixPath);
        if (!dos) return {};
        std::wstring path = dos;
        HeapFree(GetProcessHeap(), 0, dos);
        return path;
    }
    wchar_t path[MAX_PATH];
    length = GetEnvironmentVariableW(L"GAVELIN_FAKE_NETWORK", path, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring ReadDataFile()
{
    std::wstring path = DataFilePath();
    if (path.empty()) return {};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    if (bytes.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

// The first fields - 1 fields of the line up to each "|", the last one the rest of the line.
std::vector<std::wstring> SplitFields(const std::wstring& line, size_t fields)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (parts.size() + 1 < fields) {
        size_t bar = line.find(L'|', start);
        if (bar == std::wstring::npos) break;
        parts.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

Network ReadNetwork()
{
    Network network;
    std::wstring text = ReadDataFile();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (!line.empty() && line.front() == L'\xFEFF') line.erase(0, 1);
        if (line.empty() || line.front() == L'#') continue;
        std::wstring kind = line.substr(0, line.find(L'|'));
        if (kind == L"domain") {
            auto f = SplitFields(line, 3);
            if (f.size() == 3 && !f[1].empty()) network.domains.emplace_back(f[1], f[2]);
        } else if (kind == L"computer") {
            auto f = SplitFields(line, 5);
            if (f.size() == 5 && !f[2].empty()) network.computers.push_back({f[1], f[2], f[4]});
        } else if (kind == L"own") {
            auto f = SplitFields(line, 2);
            if (f.size() == 2) network.own = f[1];
        }
    }
    return network;
}

std::vector<Entry> ComputersOf(const Network& network, const std::wstring& domain)
{
    std::vector<Entry> entries;
    for (const auto& computer : network.computers) {
        if (SameName(computer.domain, domain))
            entries.push_back({L"\\\\" + computer.name, computer.comment, RESOURCEDISPLAYTYPE_SERVER});
    }
    return entries;
}

DWORD OpenEntries(DWORD scope, const NETRESOURCEW* resource, std::vector<Entry>& entries)
{
    Network network = ReadNetwork();
    if (scope == RESOURCE_CONTEXT) {
        if (!network.own.empty()) entries = ComputersOf(network, network.own);
        return WN_SUCCESS;
    }
    if (scope != RESOURCE_GLOBALNET) return WN_NOT_SUPPORTED;
    if (!resource || !resource->lpRemoteName || !*resource->lpRemoteName) {
        for (const auto& domain : network.domains)
            entries.push_back({domain.first, domain.second, RESOURCEDISPLAYTYPE_DOMAIN});
        return WN_SUCCESS;
    }
    std::wstring name = resource->lpRemoteName;
    if (name.rfind(L"\\\\", 0) == 0) {
        for (const auto& computer : network.computers) {
            if (SameName(L"\\\\" + computer.name, name)) return WN_SUCCESS;
        }
        return WN_BAD_NETNAME;
    }
    for (const auto& domain : network.domains) {
        if (SameName(domain.first, name)) {
            entries = ComputersOf(network, domain.first);
            return WN_SUCCESS;
        }
    }
    return WN_BAD_NETNAME;
}

// The bytes that one entry takes: the structure, and its three strings packed behind all structures.
DWORD EntrySize(const Entry& entry)
{
    return static_cast<DWORD>(sizeof(NETRESOURCEW) + (entry.remoteName.size() + 1 + entry.comment.size() + 1 +
                                                      (sizeof(kProviderName) / sizeof(wchar_t))) * sizeof(wchar_t));
}

} // namespace

extern "C" DWORD WINAPI NPGetCaps(DWORD index)
{
    switch (index) {
    case WNNC_SPEC_VERSION: return WNNC_SPEC_VERSION51;
    case WNNC_NET_TYPE: return WNNC_NET_SMB;
    case WNNC_DRIVER_VERSION: return 1;
    case WNNC_ENUMERATION: return WNNC_ENUM_GLOBAL | WNNC_ENUM_CONTEXT;
    // Connections are taken and refused as by a provider that reaches no network, so that connecting keeps failing
    // with the same error as in a prefix without providers.
    case WNNC_CONNECTION: return WNNC_CON_ADDCONNECTION | WNNC_CON_ADDCONNECTION3 | WNNC_CON_CANCELCONNECTION;
    case WNNC_START: return 1;   // started
    default: return 0;           // no dialogs or anything else
    }
}

extern "C" DWORD WINAPI NPAddConnection(LPNETRESOURCEW, LPWSTR, LPWSTR)
{
    return WN_NO_NETWORK;
}

extern "C" DWORD WINAPI NPAddConnection3(HWND, LPNETRESOURCEW, LPWSTR, LPWSTR, DWORD)
{
    return WN_NO_NETWORK;
}

extern "C" DWORD WINAPI NPCancelConnection(LPWSTR, WINBOOL)
{
    return WN_NO_NETWORK;
}

extern "C" DWORD WINAPI NPOpenEnum(DWORD scope, DWORD, DWORD, LPNETRESOURCEW resource, LPHANDLE handle)
{
    if (!handle) return WN_BAD_VALUE;
    try {
        auto enumeration = std::make_unique<Enumeration>();
        DWORD result = OpenEntries(scope, resource, enumeration->entries);
        if (result != WN_SUCCESS) return result;
        *handle = enumeration.release();
        return WN_SUCCESS;
    } catch (const std::bad_alloc&) {
        return WN_OUT_OF_MEMORY;
    } catch (...) {
        return WN_BAD_VALUE;
    }
}

// As many entries as are asked for and fit, their structures from the start of the buffer and their strings from its
// end down, as the platform lays them out.
extern "C" DWORD WINAPI NPEnumResource(HANDLE handle, LPDWORD count, LPVOID buffer, LPDWORD bufferSize)
{
    auto* enumeration = static_cast<Enumeration*>(handle);
    if (!enumeration) return WN_BAD_HANDLE;
    if (!count || !bufferSize || (!buffer && *bufferSize)) return WN_BAD_VALUE;
    if (enumeration->next >= enumeration->entries.size()) return WN_NO_MORE_ENTRIES;
    DWORD wanted = *count;
    auto* structures = static_cast<NETRESOURCEW*>(buffer);
    BYTE* stringsEnd = static_cast<BYTE*>(buffer) + *bufferSize;
    DWORD used = 0;
    DWORD given = 0;
    auto putString = [&](const std::wstring& text) {
        DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        stringsEnd -= bytes;
        memcpy(stringsEnd, text.c_str(), bytes);
        return reinterpret_cast<wchar_t*>(stringsEnd);
    };
    while (given < wanted && enumeration->next < enumeration->entries.size()) {
        const Entry& entry = enumeration->entries[enumeration->next];
        DWORD size = EntrySize(entry);
        if (used + size > *bufferSize) {
            if (given == 0) {
                *bufferSize = size;
                return WN_MORE_DATA;
            }
            break;
        }
        NETRESOURCEW& out = structures[given];
        out = {};
        out.dwScope = RESOURCE_GLOBALNET;
        out.dwType = RESOURCETYPE_ANY;
        out.dwDisplayType = entry.displayType;
        out.dwUsage = RESOURCEUSAGE_CONTAINER;
        out.lpRemoteName = putString(entry.remoteName);
        out.lpComment = putString(entry.comment);
        out.lpProvider = putString(kProviderName);
        used += size;
        ++given;
        ++enumeration->next;
    }
    *count = given;
    return WN_SUCCESS;
}

extern "C" DWORD WINAPI NPCloseEnum(HANDLE handle)
{
    delete static_cast<Enumeration*>(handle);
    return WN_SUCCESS;
}
