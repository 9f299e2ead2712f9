#pragma once
// Reading what the kit fixture DLLs recorded (see TestPluginKit.h).

#include "TestPluginKit.h"

#include "base/GavelinParams.h"

#include <string>
#include <vector>

// One recorded line.
struct TestPluginEvent {
    CGavelinParams Fields;

    std::wstring Get(const wchar_t* name) const { return Fields.GetParam(name); }
    bool Has(const char* name) const { return Fields.Pairs().count(name) != 0; }
    // A field of hex digits (TARGET, REQUEST) as bytes.
    std::vector<BYTE> Bytes(const wchar_t* name) const;
    // A number field (decimal or 0x-hex); 0 when absent.
    DWORD Number(const wchar_t* name) const;

    std::wstring Event() const { return Get(L"EVENT"); }
    std::wstring Export() const { return Get(L"EXPORT"); }
    std::wstring File() const { return Get(L"FILE"); }
    HRESULT Result() const { return static_cast<HRESULT>(Number(L"RESULT")); }
};

// Points the kit DLLs of this process (and of the processes it starts) at a record file for the object's life: sets
// GAVELIN_TEST_PLUGIN_LOG, and clears it again on destruction. The file itself is left to its folder's owner.
class CTestPluginLog {
public:
    explicit CTestPluginLog(std::wstring path);
    ~CTestPluginLog();
    CTestPluginLog(const CTestPluginLog&) = delete;
    CTestPluginLog& operator=(const CTestPluginLog&) = delete;

    const std::wstring& Path() const { return m_path; }

    // Every line recorded so far.
    std::vector<TestPluginEvent> Read() const;
    // The events of one kind ("call", "load", "unload", "free"), optionally of one export.
    std::vector<TestPluginEvent> Events(const wchar_t* event, const wchar_t* exportName = nullptr) const;

private:
    std::wstring m_path;
};
