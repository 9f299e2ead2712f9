/*
 * Keeps at most one Advise on a source's connection point, holding the point and its cookie for
 * the Unadvise. Connect drops any earlier connection first, so a Connect that fails leaves the
 * object disconnected.
 */
#include "EventConnection.h"

HRESULT CEventConnection::Connect(IUnknown* source, REFIID events, IUnknown* sink)
{
    Disconnect();
    if (!source || !sink) return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid());
    if (FAILED(hr)) return hr;
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(events, point.Receive());
    if (FAILED(hr)) return hr;
    if (!point) return E_NOINTERFACE;
    DWORD cookie = 0;
    hr = point->Advise(sink, &cookie);
    if (FAILED(hr)) return hr;
    m_point = std::move(point);
    m_cookie = cookie;
    return S_OK;
}

void CEventConnection::Disconnect()
{
    if (!m_point) return;
    m_point->Unadvise(m_cookie);
    m_point.Reset();
    m_cookie = 0;
}
