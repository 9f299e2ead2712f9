/*
 * Keeps at most one network connection. The stored resource name both marks that a connection
 * exists and names it for cancellation.
 */
#include "WNetLogon.h"

#include "AgentPlatform.h"

#include "base/LastError.h"

CWNetLogon::~CWNetLogon()
{
    Disconnect();
}

void CWNetLogon::Disconnect()
{
    if (m_resource.empty()) return;
    g_agentPlatform.WNetCancelConnection2W(m_resource.c_str(), 0, FALSE);
    m_resource.clear();
}

HRESULT CWNetLogon::Connect(const std::wstring& resource, const wchar_t* user, const wchar_t* password)
{
    Disconnect();
    // The copy exists because NETRESOURCEW takes a writable name. It becomes m_resource only after
    // the connection succeeds.
    std::wstring name = resource;
    NETRESOURCEW target = {};
    target.dwType = RESOURCETYPE_ANY;
    target.lpRemoteName = name.data();
    DWORD error = g_agentPlatform.WNetAddConnection2W(&target, password, user, 0);
    if (error != NO_ERROR) return HResultFromWin32(static_cast<LONG>(error));
    m_resource = std::move(name);
    return S_OK;
}
