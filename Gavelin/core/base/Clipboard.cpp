#include "Clipboard.h"

#include "LastError.h"
#include "ScopedObject.h"
#include "Text.h"

#include <cstring>

namespace {

using ScopedGlobalMemory = ScopedObject<NullHandleTraits<HGLOBAL, GlobalFree>>;

// The clipboard opened for a window while the object lives.
class ScopedClipboard {
public:
    explicit ScopedClipboard(HWND owner) : m_open(OpenClipboard(owner) != FALSE) {}
    ~ScopedClipboard()
    {
        if (m_open) CloseClipboard();
    }
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

// A movable block holding a copy of the data, ready for SetClipboardData.
HRESULT MakeClipboardBlock(const void* data, SIZE_T size, ScopedGlobalMemory& block)
{
    ScopedGlobalMemory made(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!made.IsValid()) return HResultFromLastError();
    void* target = GlobalLock(made.Get());
    if (!target) return HResultFromLastError();
    memcpy(target, data, size);
    GlobalUnlock(made.Get());
    block = std::move(made);
    return S_OK;
}

// Hands the block to the open clipboard, which owns it from then on.
HRESULT SetClipboardBlock(UINT format, ScopedGlobalMemory& block)
{
    if (!SetClipboardData(format, block.Get())) return HResultFromLastError();
    (void)block.Release();
    return S_OK;
}

}  // namespace

HRESULT CopyToClipboard(HWND owner, UINT format, const void* data, SIZE_T size)
{
    ScopedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) return HResultFromLastError();
    ScopedGlobalMemory block;
    HRESULT hr = MakeClipboardBlock(data, size, block);
    if (FAILED(hr)) return hr;
    return SetClipboardBlock(format, block);
}

HRESULT CopyTextToClipboard(HWND owner, const std::wstring& text)
{
    // Both blocks are made before the clipboard is opened: it is held no longer than the hand-over takes.
    const std::string ansi = ToCodePage(text, CP_THREAD_ACP);
    ScopedGlobalMemory ansiBlock, wideBlock;
    HRESULT hr = MakeClipboardBlock(ansi.c_str(), ansi.size() + 1, ansiBlock);
    if (FAILED(hr)) return hr;
    hr = MakeClipboardBlock(text.c_str(), (text.size() + 1) * sizeof(wchar_t), wideBlock);
    if (FAILED(hr)) return hr;

    ScopedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) return HResultFromLastError();
    if (!EmptyClipboard()) return HResultFromLastError();
    hr = SetClipboardBlock(CF_TEXT, ansiBlock);
    if (SUCCEEDED(hr)) hr = SetClipboardBlock(CF_UNICODETEXT, wideBlock);
    // Half a copy is no copy: the clipboard is left empty rather than with one of the two texts.
    if (FAILED(hr)) EmptyClipboard();
    return hr;
}
