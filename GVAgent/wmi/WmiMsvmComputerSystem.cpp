/*
 * Finds Hyper-V machines by display name in Msvm_ComputerSystem and reads or changes their state.
 * Both classes share every method and differ only in the namespace their constructor passes to
 * CWmiBase. Each method first looks the machine up with FindVm over the connection already made.
 */
#include "WmiMsvmComputerSystem.h"

#include "WqlText.h"

namespace {

constexpr wchar_t kClassName[] = L"Msvm_ComputerSystem";

} // namespace

CWmiMsvmComputerSystem::CWmiMsvmComputerSystem() : CWmiMsvmComputerSystem(L"\\root\\virtualization") {}

CWmiMsvmComputerSystem::CWmiMsvmComputerSystem(std::wstring ns) : CWmiBase(std::move(ns), kClassName) {}

CWmiMsvmComputerSystemV2::CWmiMsvmComputerSystemV2() : CWmiMsvmComputerSystem(L"\\root\\virtualization\\v2") {}

HRESULT CWmiMsvmComputerSystem::FindVm(const wchar_t* name, ComPtr<IWbemClassObject>& vm)
{
    if (!name || !*name) return E_INVALIDARG;
    // With name "web01" the query is "select * from Msvm_ComputerSystem where ElementName="
    // followed by QuoteWqlString's text of "web01".
    const std::wstring query =
        L"select * from " + ClassName() + L" where ElementName=" + QuoteWqlString(name);
    return QueryFirst(query, vm);
}

HRESULT CWmiMsvmComputerSystem::GetVmInfo(const wchar_t* name, VmSystemInfo& info)
{
    ComPtr<IWbemClassObject> vm;
    HRESULT hr = FindVm(name, vm);
    if (FAILED(hr)) return hr;
    // No match is an error here, unlike FindVm's S_FALSE.
    if (hr == S_FALSE) return kWbemNotFound;
    VmSystemInfo read;
    hr = GetString(vm.Get(), L"ElementName", read.ElementName);
    if (SUCCEEDED(hr)) hr = GetString(vm.Get(), L"Name", read.Name);
    if (SUCCEEDED(hr)) hr = GetString(vm.Get(), L"Description", read.Description);
    if (SUCCEEDED(hr)) hr = GetUInt16(vm.Get(), L"EnabledState", read.EnabledState);
    if (FAILED(hr)) return hr;
    info = std::move(read);
    return S_OK;
}

HRESULT CWmiMsvmComputerSystem::RequestVmState(const wchar_t* name, DWORD requestedState, DWORD& returnValue)
{
    ComPtr<IWbemClassObject> vm;
    HRESULT hr = FindVm(name, vm);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) return kWbemNotFound;
    std::wstring path;
    hr = GetPath(vm.Get(), path);
    if (FAILED(hr)) return hr;

    ComPtr<IWbemClassObject> in;
    // The in-parameters come from the class definition, while the call itself goes to the
    // instance's __Path.
    hr = SpawnMethodInParameters(ClassName(), L"RequestStateChange", in);
    if (FAILED(hr)) return hr;
    // A class whose method takes no parameters is not the class this code speaks to.
    if (!in) return kWbemNotFound;
    VARIANT state;
    VariantInit(&state);
    // RequestedState goes over as VT_I4. For example, RequestedStateForStart(32768) gives 32777,
    // to resume.
    state.vt = VT_I4;
    state.lVal = static_cast<LONG>(requestedState);
    hr = PutProperty(in.Get(), L"RequestedState", state);
    if (FAILED(hr)) return hr;

    ComPtr<IWbemClassObject> out;
    hr = ExecMethod(path, L"RequestStateChange", in.Get(), out);
    if (FAILED(hr)) return hr;
    if (!out) return kWbemNotFound;
    // ReturnValue 0 means done and 4096 a job still running; either way the method returns S_OK.
    return GetUInt32(out.Get(), L"ReturnValue", returnValue);
}
