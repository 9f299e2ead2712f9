#pragma once
#include <windows.h>

#include <string>

// A connection to a network resource (a server's IPC$ share) under given credentials, cancelled without force when
// the object goes.
class CWNetLogon {
public:
    CWNetLogon() = default;
    ~CWNetLogon();
    CWNetLogon(const CWNetLogon&) = delete;
    CWNetLogon& operator=(const CWNetLogon&) = delete;

    // Cancels an earlier connection first. Win32 errors as HRESULT.
    HRESULT Connect(const std::wstring& resource, const wchar_t* user, const wchar_t* password);
    void Disconnect();
    const std::wstring& Resource() const { return m_resource; }

private:
    std::wstring m_resource;
};
