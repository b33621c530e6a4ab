#include "BlockingSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

BlockingSocket::~BlockingSocket() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool isLoopbackAddress(const std::string& address) {
    in_addr parsed{};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

BlockingSocket BlockingSocket::connectTo(const std::string& address, unsigned port,
                                         std::string* error) {
    if (!isLoopbackAddress(address)) {
        *error = "refusing " + address + ": only 127.0.0.0/8";
        return BlockingSocket();
    }
    BlockingSocket socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    if (!socket.isOpen() ||
        ::connect(socket.m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        *error = address + ": " + std::strerror(errno);
        return BlockingSocket();
    }
    const int on = 1;
    // TCP_NODELAY sends each short protocol word at once instead of holding it back until an
    // acknowledgement arrives.
    setsockopt(socket.m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

bool BlockingSocket::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool BlockingSocket::readExactly(size_t size, std::string* out) {
    out->resize(size);
    size_t have = 0;
    while (have < size) {
        const ssize_t got = ::recv(m_fd, out->data() + have, size - have, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        have += static_cast<size_t>(got);
    }
    return true;
}

std::string BlockingSocket::readSome(size_t capacity) {
    std::string bytes(capacity, '\0');
    ssize_t got;
    do {
        got = ::recv(m_fd, bytes.data(), capacity, 0);
    } while (got < 0 && errno == EINTR);
    // A closed peer and a read error both give an empty string. Reading 10 bytes into a 1023-byte
    // buffer gives a 10-byte string.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

bool BlockingSocket::hasMore() const {
    pollfd p{m_fd, POLLIN, 0};
    // A zero timeout means this call never waits.
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
