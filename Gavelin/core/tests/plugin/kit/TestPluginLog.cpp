/*
 * Reads back what the kit DLLs recorded. Constructing a CTestPluginLog puts its file name in this
 * process's environment, which turns recording on for kit DLLs in the process, and destroying it
 * removes the variable again. Read splits the file into CR LF lines and parses each into one
 * TestPluginEvent; Events filters those by event and export.
 */
#include "TestPluginLog.h"

#include "base/ScopedHandle.h"

#include <cwchar>

namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

} // namespace

std::vector<BYTE> TestPluginEvent::Bytes(const wchar_t* name) const
{
    const std::wstring text = Get(name);
    std::vector<BYTE> bytes;
    // Two digits per byte; an odd trailing digit is dropped: "0A1" gives the single byte 0x0A.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<BYTE>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
    }
    return bytes;
}

DWORD TestPluginEvent::Number(const wchar_t* name) const
{
    const std::wstring text = Get(name);
    // An absent or empty field gives 0; base 0 reads "0x" results as hex.
    return text.empty() ? 0 : static_cast<DWORD>(wcstoul(text.c_str(), nullptr, 0));
}

CTestPluginLog::CTestPluginLog(std::wstring path) : m_path(std::move(path))
{
    SetEnvironmentVariableW(kTestPluginLogVariable, m_path.c_str());
}

CTestPluginLog::~CTestPluginLog()
{
    // Null deletes the variable, so DLLs stop recording once this log is gone.
    SetEnvironmentVariableW(kTestPluginLogVariable, nullptr);
}

std::vector<TestPluginEvent> CTestPluginLog::Read() const
{
    std::vector<TestPluginEvent> events;
    ScopedHandle file(CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A missing file means nothing was recorded yet, giving no events.
    if (!file.IsValid()) return events;
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) content.append(buffer, read);

    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find("\r\n", start);
        if (end == std::string::npos) end = content.size();
        if (end > start) {
            TestPluginEvent event;
            const std::wstring line(content.begin() + start, content.begin() + end);
            event.Fields.Parse(line.c_str());
            events.push_back(std::move(event));
        }
        // Steps over CR LF; after a last line without one, start passes the end and the loop
        // stops. Empty lines give no event.
        start = end + 2;
    }
    return events;
}

std::vector<TestPluginEvent> CTestPluginLog::Events(const wchar_t* event, const wchar_t* exportName) const
{
    std::vector<TestPluginEvent> selected;
    for (auto& e : Read()) {
        if (e.Event() != event) continue;
        if (exportName && e.Export() != exportName) continue;
        selected.push_back(std::move(e));
    }
    return selected;
}
