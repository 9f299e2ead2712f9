/*
 * Implements the three OLE pieces of a drag. A data object serves one format and hands out a fresh
 * global-memory copy of its bytes on each GetData. A drop source drops once no mouse button is
 * held and cancels on Escape. A drop-target base holds the dragged data between DragEnter and
 * DragLeave or Drop, and asks virtual hooks which effect to offer, masked by what the source
 * allows. RunSingleFormatDrag creates the data object and source with one reference each, runs the
 * process-wide loop set by SetDragLoop or else DoDragDrop, and then gives those references back.
 */
#include "OleDragDrop.h"

#include <shlobj.h>

#include <cstring>
#include <new>

bool DataOffersFormat(IDataObject* data, CLIPFORMAT format)
{
    if (!data) return false;
    // An lindex of -1 asks for the whole content; only global memory is queried, and any success
    // code other than S_OK counts as not offered.
    FORMATETC query = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&query) == S_OK;
}

namespace {

DragLoop& CurrentDragLoop()
{
    // Built on first use and shared by every thread of the process; while it is empty, drags go to
    // DoDragDrop.
    static DragLoop loop;
    return loop;
}

}  // namespace

DragLoop SetDragLoop(DragLoop loop)
{
    // The old loop is moved out before the new one is stored, so the caller gets back exactly what
    // was in place.
    DragLoop previous = std::move(CurrentDragLoop());
    CurrentDragLoop() = std::move(loop);
    return previous;
}

bool RunSingleFormatDrag(CLIPFORMAT format, std::vector<BYTE> bytes, DWORD allowedEffects, DWORD* effect)
{
    CSingleFormatDataObject* data = CSingleFormatDataObject::Create(format, std::move(bytes));
    CDropSource* source = CDropSource::Create();
    // Either allocation may fail; the drag then does not start, but whichever object was made is
    // still released below.
    const bool started = data && source;
    if (started) {
        // Stays DROPEFFECT_NONE unless the loop writes it; the loop's HRESULT is not looked at, so
        // a cancelled drag still answers true, with no effect.
        DWORD done = DROPEFFECT_NONE;
        const DragLoop& loop = CurrentDragLoop();
        if (loop) {
            loop(data, source, allowedEffects, &done);
        } else {
            DoDragDrop(data, source, allowedEffects, &done);
        }
        if (effect) *effect = done;
    }
    // These give back the references Create gave, deleting each object unless something else still
    // holds it.
    if (source) source->Release();
    if (data) data->Release();
    return started;
}

CSingleFormatDataObject* CSingleFormatDataObject::Create(CLIPFORMAT format, std::vector<BYTE> bytes)
{
    return new (std::nothrow) CSingleFormatDataObject(format, std::move(bytes));
}

CSingleFormatDataObject::CSingleFormatDataObject(CLIPFORMAT format, std::vector<BYTE> bytes)
    : m_format{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, m_bytes(std::move(bytes))
{
}

HRESULT CSingleFormatDataObject::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CSingleFormatDataObject::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

ULONG CSingleFormatDataObject::Release()
{
    LONG left = InterlockedDecrement(&m_references);
    // `left` is a local, so nothing of the deleted object is read after the delete.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CSingleFormatDataObject::QueryGetData(FORMATETC* format)
{
    if (!format) return E_INVALIDARG;
    // The medium is a bit test: a query for TYMED_ISTREAM | TYMED_HGLOBAL passes, and GetData then
    // answers with global memory.
    if (format->cfFormat != m_format.cfFormat) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    return S_OK;
}

HRESULT CSingleFormatDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!medium) return E_INVALIDARG;
    HRESULT hr = QueryGetData(format);
    if (hr != S_OK) return hr;
    // GlobalAlloc is never asked for zero bytes: an empty block still gets a one-byte handle whose
    // byte is never written.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, m_bytes.empty() ? 1 : m_bytes.size());
    if (!memory) return E_OUTOFMEMORY;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return E_OUTOFMEMORY;
    }
    // The copy is skipped for an empty block, whose data() may be null.
    if (!m_bytes.empty()) std::memcpy(target, m_bytes.data(), m_bytes.size());
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object, the receiver frees the block with ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT CSingleFormatDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT CSingleFormatDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT CSingleFormatDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT CSingleFormatDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    // SetData is not supported, so only the get direction is enumerated, and it lists the single
    // stored format.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    return SHCreateStdEnumFmtEtc(1, &m_format, enumerator);
}

HRESULT CSingleFormatDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CSingleFormatDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CSingleFormatDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

CDropSource* CDropSource::Create()
{
    return new (std::nothrow) CDropSource;
}

HRESULT CDropSource::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CDropSource::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

ULONG CDropSource::Release()
{
    LONG left = InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    if (escapePressed) return DRAGDROP_S_CANCEL;
    // A drag continues while either button is held: a left-button drag with the right button also
    // pressed drops only when both are up.
    if (!(keyState & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT CDropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

CDropTargetBase::~CDropTargetBase()
{
    if (m_data) m_data->Release();
}

HRESULT CDropTargetBase::Register(HWND window)
{
    HRESULT hr = RegisterDragDrop(window, this);
    // The window is kept only on success, so Revoke does nothing after a failed registration.
    if (SUCCEEDED(hr)) m_window = window;
    return hr;
}

void CDropTargetBase::Revoke()
{
    if (!m_window) return;
    RevokeDragDrop(m_window);
    m_window = nullptr;
}

HRESULT CDropTargetBase::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The target lives in its window's object; OLE's references only keep it while a drag runs.
ULONG CDropTargetBase::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

ULONG CDropTargetBase::Release()
{
    return static_cast<ULONG>(InterlockedDecrement(&m_references));
}

HRESULT CDropTargetBase::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    if (!effect) return E_INVALIDARG;
    // A DragEnter without a DragLeave between them releases the earlier data first.
    if (m_data) m_data->Release();
    m_data = data;
    if (m_data) m_data->AddRef();
    try {
        // The hook's answer is masked by the source's allowed effects: COPY | MOVE against an
        // allowed COPY gives COPY. Exceptions must not leave a COM call, so they become no effect.
        m_lastEffect = OnDragEnter(data, keyState, {point.x, point.y}) & *effect;
    } catch (...) {
        m_lastEffect = DROPEFFECT_NONE;
    }
    *effect = m_lastEffect;
    return S_OK;
}

HRESULT CDropTargetBase::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    if (!effect) return E_INVALIDARG;
    try {
        // OLE passes no data here, so the hook gets the data held since DragEnter.
        m_lastEffect = OnDragOver(m_data, keyState, {point.x, point.y}) & *effect;
    } catch (...) {
        m_lastEffect = DROPEFFECT_NONE;
    }
    *effect = m_lastEffect;
    return S_OK;
}

HRESULT CDropTargetBase::DragLeave()
{
    try {
        OnDragLeave();
    } catch (...) {
    }
    if (m_data) m_data->Release();
    m_data = nullptr;
    return S_OK;
}

HRESULT CDropTargetBase::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    if (!effect) return E_INVALIDARG;
    DWORD offered = DROPEFFECT_NONE;
    BOOL taken = FALSE;
    try {
        // The effect is decided again at the drop point instead of reusing m_lastEffect. A hook
        // offering MOVE where only COPY is allowed gives none, and OnDrop is then never called.
        offered = OnDragOver(data, keyState, {point.x, point.y}) & *effect;
        taken = offered != DROPEFFECT_NONE && OnDrop(data, offered, {point.x, point.y});
    } catch (...) {
        taken = FALSE;
    }
    *effect = taken ? offered : DROPEFFECT_NONE;
    if (m_data) m_data->Release();
    m_data = nullptr;
    return S_OK;
}

DWORD CDropTargetBase::OnDragEnter(IDataObject* data, DWORD keyState, POINT point)
{
    // A derived class that overrides only OnDragOver answers for entering as well.
    return OnDragOver(data, keyState, point);
}

DWORD CDropTargetBase::OnDragOver(IDataObject*, DWORD, POINT)
{
    return DROPEFFECT_NONE;
}

void CDropTargetBase::OnDragLeave() {}

BOOL CDropTargetBase::OnDrop(IDataObject*, DWORD, POINT)
{
    return FALSE;
}
