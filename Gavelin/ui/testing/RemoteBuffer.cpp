/*
 * Allocates a read-write block in the process that owns a window and copies bytes in and out of
 * it. Write and Read check the block exists and that offset plus length fits its size. When the
 * process cannot be opened or the allocation fails, the address stays null and every copy returns
 * false.
 */
#include "RemoteBuffer.h"

RemoteBuffer::RemoteBuffer(HWND window, size_t bytes) : m_bytes(bytes)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    m_process.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (m_process) m_address = VirtualAllocEx(m_process.Get(), nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
}

RemoteBuffer::~RemoteBuffer()
{
    // MEM_RELEASE needs size 0 and frees the whole block VirtualAllocEx reserved; the process
    // handle is still open here.
    if (m_address) VirtualFreeEx(m_process.Get(), m_address, 0, MEM_RELEASE);
}

bool RemoteBuffer::Write(size_t offset, const void* data, size_t bytes) const
{
    // A short copy counts as failure: written must equal bytes.
    SIZE_T written = 0;
    return m_address && offset + bytes <= m_bytes &&
           WriteProcessMemory(m_process.Get(), Address(offset), data, bytes, &written) && written == bytes;
}

bool RemoteBuffer::Read(size_t offset, void* data, size_t bytes) const
{
    SIZE_T read = 0;
    return m_address && offset + bytes <= m_bytes &&
           ReadProcessMemory(m_process.Get(), Address(offset), data, bytes, &read) && read == bytes;
}
