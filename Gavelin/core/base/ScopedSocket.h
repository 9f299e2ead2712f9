#pragma once
#include <winsock2.h>

#include <utility>

class ScopedSocket {
public:
    ScopedSocket() = default;
    explicit ScopedSocket(SOCKET s) : m_socket(s) {}
    ~ScopedSocket() { Close(); }
    ScopedSocket(ScopedSocket&& other) noexcept : m_socket(other.Release()) {}
    ScopedSocket& operator=(ScopedSocket&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_socket = other.Release();
        }
        return *this;
    }
    ScopedSocket(const ScopedSocket&) = delete;
    ScopedSocket& operator=(const ScopedSocket&) = delete;

    bool IsValid() const { return m_socket != INVALID_SOCKET; }
    SOCKET Get() const { return m_socket; }
    SOCKET Release() { return std::exchange(m_socket, INVALID_SOCKET); }
    void Reset(SOCKET s = INVALID_SOCKET)
    {
        Close();
        m_socket = s;
    }
    void Close()
    {
        if (m_socket != INVALID_SOCKET) closesocket(std::exchange(m_socket, INVALID_SOCKET));
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
};

// WSAStartup 2.2 for the life of the object.
class WinsockInit {
public:
    WinsockInit()
    {
        WSADATA data;
        m_error = WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockInit()
    {
        if (m_error == 0) WSACleanup();
    }
    WinsockInit(const WinsockInit&) = delete;
    WinsockInit& operator=(const WinsockInit&) = delete;

    int Error() const { return m_error; }

private:
    int m_error;
};
