#include "WmiWin32Processor.h"

CWmiWin32Processor::CWmiWin32Processor() : CWmiWin32Base(L"Win32_Processor") {}

HRESULT CWmiWin32Processor::GetProcessorInfo(ProcessorInfo& info)
{
    ComPtr<IWbemClassObject> processor;
    HRESULT hr = QueryFirst(L"select * from Win32_Processor", processor);
    if (hr != S_OK) return hr;
    ProcessorInfo read;
    hr = GetString(processor.Get(), L"Name", read.Name);
    if (SUCCEEDED(hr)) hr = GetUInt32(processor.Get(), L"MaxClockSpeed", read.MaxClockSpeed);
    if (SUCCEEDED(hr)) hr = GetUInt16(processor.Get(), L"DataWidth", read.DataWidth);
    if (SUCCEEDED(hr)) hr = GetUInt32(processor.Get(), L"NumberOfLogicalProcessors", read.NumberOfLogicalProcessors);
    if (SUCCEEDED(hr)) hr = GetString(processor.Get(), L"Version", read.Version);
    if (hr == kWbemNotFound) return S_FALSE;
    if (FAILED(hr)) return hr;
    info = std::move(read);
    return S_OK;
}
