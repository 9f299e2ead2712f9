/*
 * Reads the primary operating system's text properties and the computer's physical memory into one
 * record over the same connection. GetOsInfo fills a local record and copies it out only at the
 * end, so any failure leaves the caller's record unchanged. GetVersion makes the same first query
 * for the version alone.
 */
#include "WmiWin32OpSys.h"

namespace {

constexpr wchar_t kPrimaryOsQuery[] = L"select * from Win32_OperatingSystem where Primary=true";
constexpr wchar_t kComputerSystemQuery[] = L"select * from Win32_ComputerSystem";

} // namespace

CWmiWin32OpSys::CWmiWin32OpSys() : CWmiWin32Base(L"Win32_OperatingSystem") {}

HRESULT CWmiWin32OpSys::GetOsInfo(OsInfo& info)
{
    ComPtr<IWbemClassObject> os;
    HRESULT hr = QueryFirst(kPrimaryOsQuery, os);
    if (hr != S_OK) return hr;
    OsInfo read;
    struct TextField {
        const wchar_t* name;
        std::wstring OsInfo::*member;
    };
    static const TextField kFields[] = {
        {L"BuildNumber", &OsInfo::BuildNumber}, {L"Caption", &OsInfo::Caption},
        {L"CSDVersion", &OsInfo::CSDVersion},   {L"SerialNumber", &OsInfo::SerialNumber},
        {L"Version", &OsInfo::Version},
    };
    for (const TextField& field : kFields) {
        hr = GetString(os.Get(), field.name, read.*field.member);
        if (FAILED(hr)) return hr;
    }
    // Systems before Vista have no OSArchitecture.
    hr = GetString(os.Get(), L"OSArchitecture", read.OSArchitecture);
    // Only a missing OSArchitecture is forgiven; the field then stays empty.
    if (FAILED(hr) && hr != kWbemNotFound) return hr;

    ComPtr<IWbemClassObject> computer;
    hr = QueryFirst(kComputerSystemQuery, computer);
    if (FAILED(hr)) return hr;
    // With no Win32_ComputerSystem instance, TotalPhysicalMemory stays 0 and the call still
    // succeeds.
    if (hr == S_OK) {
        hr = GetUInt64(computer.Get(), L"TotalPhysicalMemory", read.TotalPhysicalMemory);
        if (FAILED(hr)) return hr;
    }
    info = std::move(read);
    return S_OK;
}

HRESULT CWmiWin32OpSys::GetVersion(std::wstring& version)
{
    ComPtr<IWbemClassObject> os;
    HRESULT hr = QueryFirst(kPrimaryOsQuery, os);
    if (hr != S_OK) return hr;
    return GetString(os.Get(), L"Version", version);
}
