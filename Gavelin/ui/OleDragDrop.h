#pragma once
#include <windows.h>

#include <ole2.h>

#include <functional>
#include <vector>

// The three OLE objects of a drag: the data (one registered clipboard format with a block of bytes), the source (the
// mouse and Escape decide) and a target base that a window registers.

// TRUE when the data offers that format in global memory.
bool DataOffersFormat(IDataObject* data, CLIPFORMAT format);

// The platform's modal drag loop (DoDragDrop) follows the mouse until its button is released: no test can drive it. A
// test puts a loop of its own in its place for the process; it gets the real data object and source.
using DragLoop = std::function<HRESULT(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect)>;
// Answers the loop that was in place; an empty loop puts the platform's back.
DragLoop SetDragLoop(DragLoop loop);
// Drags a block under one format with these effects allowed; false when the drag could not start (no memory for its
// objects).
bool RunSingleFormatDrag(CLIPFORMAT format, std::vector<BYTE> bytes, DWORD allowedEffects, DWORD* effect = nullptr);

class CSingleFormatDataObject : public IDataObject {
public:
    // A new object with one reference.
    static CSingleFormatDataObject* Create(CLIPFORMAT format, std::vector<BYTE> bytes);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** enumerator) override;

private:
    CSingleFormatDataObject(CLIPFORMAT format, std::vector<BYTE> bytes);
    virtual ~CSingleFormatDataObject() = default;

    LONG m_references = 1;
    FORMATETC m_format;
    std::vector<BYTE> m_bytes;
};

class CDropSource : public IDropSource {
public:
    static CDropSource* Create();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // Escape cancels; the release of the button that started the drag drops.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    CDropSource() = default;
    virtual ~CDropSource() = default;
    LONG m_references = 1;
};

// The base of a window's drop target: derived classes decide the effect. Register it on the window after OLE is
// initialized on the thread; Revoke before the window goes.
class CDropTargetBase : public IDropTarget {
public:
    HRESULT Register(HWND window);
    void Revoke();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

protected:
    CDropTargetBase() = default;
    virtual ~CDropTargetBase();
    // The effect the target offers at a point (screen coordinates); the base offers none.
    virtual DWORD OnDragEnter(IDataObject* data, DWORD keyState, POINT point);
    virtual DWORD OnDragOver(IDataObject* data, DWORD keyState, POINT point);
    virtual void OnDragLeave();
    // TRUE when the drop was taken.
    virtual BOOL OnDrop(IDataObject* data, DWORD effect, POINT point);

    HWND m_window = nullptr;

private:
    LONG m_references = 1;
    IDataObject* m_data = nullptr;  // held from DragEnter to DragLeave or Drop
    DWORD m_lastEffect = DROPEFFECT_NONE;
};
