// Owner of one Winsock socket: closes it once.
#pragma once

#include <winsock2.h>

class UniqueSocket {
public:
    UniqueSocket() = default;
    // Takes the socket as given; INVALID_SOCKET counts as owning nothing.
    explicit UniqueSocket(SOCKET socket) : m_socket(socket) {}
    UniqueSocket(UniqueSocket&& other) noexcept : m_socket(other.release()) {}
    UniqueSocket& operator=(UniqueSocket&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;
    ~UniqueSocket() { reset(); }

    SOCKET get() const { return m_socket; }
    explicit operator bool() const { return m_socket != INVALID_SOCKET; }
    // Hands the socket to the caller, who must close it; this owner then holds INVALID_SOCKET.
    SOCKET release() {
        SOCKET socket = m_socket;
        m_socket = INVALID_SOCKET;
        return socket;
    }
    // Closes any socket held, then holds `socket`; with no argument it ends up owning nothing.
    void reset(SOCKET socket = INVALID_SOCKET) {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
        m_socket = socket;
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
};
