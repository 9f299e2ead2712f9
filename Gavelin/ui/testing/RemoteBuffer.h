#pragma once
#include <windows.h>

#include "base/ScopedHandle.h"

// Memory in the process of another program's window, for the control messages that carry pointers and that the system
// does not carry across processes itself (list view, tree view, tab control, IP address control). Freed with the
// object.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, size_t bytes);
    ~RemoteBuffer();
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool IsValid() const { return m_address != nullptr; }
    // The address as the other process sees it: what goes into the message and into pointers inside the block.
    BYTE* Address(size_t offset = 0) const { return static_cast<BYTE*>(m_address) + offset; }
    bool Write(size_t offset, const void* data, size_t bytes) const;
    bool Read(size_t offset, void* data, size_t bytes) const;

private:
    ScopedHandle m_process;  // still open in the destructor, which frees the memory
    void* m_address = nullptr;
    size_t m_bytes;
};
