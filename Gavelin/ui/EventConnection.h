#pragma once
#include <windows.h>

#include <ocidl.h>

#include "base/ComPtr.h"

// One sink advised to a connection point of a source (a control's events), unadvised when the object goes.
class CEventConnection {
public:
    CEventConnection() = default;
    ~CEventConnection() { Disconnect(); }
    CEventConnection(const CEventConnection&) = delete;
    CEventConnection& operator=(const CEventConnection&) = delete;

    // Advises the sink to the source's connection point of that interface; what was connected before is unadvised.
    HRESULT Connect(IUnknown* source, REFIID events, IUnknown* sink);
    void Disconnect();
    bool IsConnected() const { return static_cast<bool>(m_point); }

private:
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};
