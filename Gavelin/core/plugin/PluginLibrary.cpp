#include "PluginLibrary.h"

namespace {

// Keeps a file that is no loadable library (or lacks a dependency) from raising a system error box while the plug-in
// folders are searched: such a file is skipped silently.
class ScopedThreadErrorMode {
public:
    explicit ScopedThreadErrorMode(DWORD mode) { m_set = SetThreadErrorMode(mode, &m_previous) != FALSE; }
    ~ScopedThreadErrorMode()
    {
        if (m_set) SetThreadErrorMode(m_previous, nullptr);
    }
    ScopedThreadErrorMode(const ScopedThreadErrorMode&) = delete;
    ScopedThreadErrorMode& operator=(const ScopedThreadErrorMode&) = delete;

private:
    DWORD m_previous = 0;
    bool m_set = false;
};

template <size_t N>
void Terminate(WCHAR (&field)[N])
{
    field[N - 1] = L'\0';
}

} // namespace

HRESULT CPluginLibrary::Load(const std::wstring& path)
{
    ScopedThreadErrorMode errorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    return Module.Load(path.c_str());
}

std::wstring CPluginLibrary::GetMessageText(HRESULT code) const
{
    if (!GetMessage) return std::wstring();
    WCHAR buffer[1024] = {};
    DWORD size = ARRAYSIZE(buffer);
    if (!GetMessage(static_cast<DWORD>(code), buffer, &size)) return std::wstring();
    return PluginInfoText(buffer);
}

HRESULT CPluginLibrary::QueryInfo(PLUGININFOW& info) const
{
    info = PLUGININFOW{};
    info.Size = kPluginInfoSize;
    HRESULT hr = GetInfo ? GetInfo(&info) : E_NOTIMPL;
    Terminate(info.Copyright);
    Terminate(info.FileName);
    Terminate(info.DisplayName);
    Terminate(info.Description);
    return hr;
}
