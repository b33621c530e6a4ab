#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A connected TCP socket used with plain blocking calls. Owns the descriptor.
class BlockingSocket {
public:
    static constexpr size_t kBlockSize = 1023;

    explicit BlockingSocket(int fd = -1) : m_fd(fd) {}
    ~BlockingSocket();
    BlockingSocket(const BlockingSocket&) = delete;
    BlockingSocket& operator=(const BlockingSocket&) = delete;
    BlockingSocket(BlockingSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

    // Connects to an IPv4 address in 127.0.0.0/8; false with the reason otherwise.
    static BlockingSocket connectTo(const std::string& address, unsigned port, std::string* error);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool writeAll(std::string_view bytes);
    // Reads exactly `size` bytes; false when the peer closes or fails first.
    bool readExactly(size_t size, std::string* out);
    // One read of at most `capacity` bytes; empty when the peer has closed.
    std::string readSome(size_t capacity);
    // Whether more bytes can be read without waiting.
    bool hasMore() const;

private:
    int m_fd;
};

// True for a dotted IPv4 address inside 127.0.0.0/8.
bool isLoopbackAddress(const std::string& address);
