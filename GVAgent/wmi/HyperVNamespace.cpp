/*
 * Picks the Hyper-V namespace for a server from its operating-system version, then connects to
 * that namespace. ChooseHyperVNamespace opens a cimv2 connection only to read the version. That
 * connection and its WMI turn are released on return, before ConnectHyperV opens the second
 * connection.
 */
#include "HyperVNamespace.h"

#include "WmiWin32OpSys.h"

#include <cwchar>

HRESULT UseHyperVNamespaceV2(const wchar_t* osVersion, bool& v2)
{
    if (!osVersion) return E_FAIL;
    unsigned major = 0, minor = 0, build = 0;
    if (swscanf(osVersion, L"%u.%u.%u", &major, &minor, &build) != 3) return E_FAIL;
    // "6.3.9600" gives 6 and 3, so v2. "6.1.7601" has minor 1, so the first namespace.
    // "10.0.19045" gives v2.
    v2 = !(major == 6 && minor < 3);
    return S_OK;
}

HRESULT ChooseHyperVNamespace(const wchar_t* server, const wchar_t* user, const wchar_t* password, bool& v2)
{
    CWmiWin32OpSys os;
    HRESULT hr = os.Connect(server, user, password);
    if (FAILED(hr)) return hr;
    std::wstring version;
    hr = os.GetVersion(version);
    if (FAILED(hr)) return hr;
    // No operating-system instance leaves the version empty, which gives E_FAIL like any unreadable version.
    return UseHyperVNamespaceV2(version.c_str(), v2);
}

HRESULT ConnectHyperV(const wchar_t* server, const wchar_t* user, const wchar_t* password,
                      std::unique_ptr<CWmiMsvmComputerSystem>& system)
{
    bool v2 = false;
    HRESULT hr = ChooseHyperVNamespace(server, user, password, v2);
    if (FAILED(hr)) return hr;
    std::unique_ptr<CWmiMsvmComputerSystem> connected =
        v2 ? std::make_unique<CWmiMsvmComputerSystemV2>() : std::make_unique<CWmiMsvmComputerSystem>();
    hr = connected->Connect(server, user, password);
    if (FAILED(hr)) return hr;
    // `system` is replaced only after the second connection succeeded; any failure leaves the
    // caller's pointer as it was.
    system = std::move(connected);
    return S_OK;
}
