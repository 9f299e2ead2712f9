/*
 * Keeps a locked, process-wide list of modules searched for string resources. LoadResourceString
 * copies the list under the lock and searches outside it, with the executable's own module
 * appended last.
 */
#include "ResourceString.h"

#include "CriticalSection.h"

#include <algorithm>
#include <vector>

namespace {

struct ResourceModules {
    CriticalSection lock;
    std::vector<HMODULE> modules;
};

ResourceModules& Modules()
{
    static ResourceModules modules;
    return modules;
}

} // namespace

void AddResourceModule(HMODULE module)
{
    ResourceModules& m = Modules();
    ScopedLock lock(m.lock);
    // Null handles and repeated modules are ignored, so each module appears once.
    if (module && std::find(m.modules.begin(), m.modules.end(), module) == m.modules.end()) {
        m.modules.push_back(module);
    }
}

void RemoveResourceModule(HMODULE module)
{
    ResourceModules& m = Modules();
    ScopedLock lock(m.lock);
    m.modules.erase(std::remove(m.modules.begin(), m.modules.end(), module), m.modules.end());
}

std::wstring LoadModuleString(HMODULE module, UINT id)
{
    // With a zero length LoadStringW hands out a read-only pointer to the resource text itself.
    const wchar_t* text = nullptr;
    int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    // The resource text need not end in NUL, so the returned length bounds the copy.
    if (length <= 0 || !text) return std::wstring();
    return std::wstring(text, length);
}

std::wstring LoadResourceString(UINT id)
{
    std::vector<HMODULE> modules;
    {
        ResourceModules& m = Modules();
        ScopedLock lock(m.lock);
        modules = m.modules;
    }
    modules.push_back(GetModuleHandleW(nullptr));
    for (HMODULE module : modules) {
        std::wstring text = LoadModuleString(module, id);
        // An empty string cannot be told apart from a missing one, so an empty resource falls
        // through to the next module.
        if (!text.empty()) return text;
    }
    return std::wstring();
}
