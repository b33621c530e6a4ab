/*
 * Sends one file to many loopback PCs over blocking sockets, one word at a time, as the console
 * expects: each word is written and the exact expected reply read before the next goes out.
 * sendToAll starts worker threads that take address indices from a shared atomic counter. Each
 * worker times its call to sendOne and, under one mutex, adds the time or the failure to the
 * shared Result.
 */
#include "ReferenceSender.h"

#include "BlockingSocket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sends `word` and reads exactly the expected reply.
bool exchange(BlockingSocket& socket, std::string_view word, std::string_view reply,
              std::string* error) {
    std::string got;
    // The reply's length is known in advance, so the read waits for exactly that many bytes; the
    // message quotes at most 20 bytes of the word, which keeps a data block's contents out of it.
    if (!socket.writeAll(word) || !socket.readExactly(reply.size(), &got)) {
        *error = "connection lost after " + std::string(word.substr(0, 20));
        return false;
    }
    if (got != reply) {
        *error = "expected " + std::string(reply) + ", got " + got;
        return false;
    }
    return true;
}
} // namespace

bool ReferenceSender::sendOne(const std::string& address, unsigned port, const std::string& name,
                              const std::string& bytes, std::string* error) {
    BlockingSocket socket = BlockingSocket::connectTo(address, port, error);
    if (!socket.isOpen())
        return false;
    if (!exchange(socket, "SendFile", "AcceptFile", error) ||
        !exchange(socket, "SendFileName", "AcceptFileName", error) ||
        !exchange(socket, name, "GetFileName", error) ||
        !exchange(socket, "OpenFileToWrite", "ReadyToAccept", error))
        return false;
    const std::string_view all(bytes);
    // Each block of up to kBlockSize bytes is announced with "Command-Take" and acknowledged with
    // "GetBinaryData"; a file two and a half blocks long goes as three blocks, the last half full,
    // and an empty file goes straight to "TheEnd".
    for (size_t at = 0; at < all.size(); at += BlockingSocket::kBlockSize) {
        if (!exchange(socket, "Command-Take", "GetCommand-Take", error) ||
            !exchange(socket, all.substr(at, BlockingSocket::kBlockSize), "GetBinaryData", error))
            return false;
    }
    return exchange(socket, "TheEnd", "TheEnd", error);
}

ReferenceSender::Result ReferenceSender::sendToAll(const std::vector<std::string>& addresses,
                                                   unsigned port, const std::string& name,
                                                   const std::string& bytes, int parallel) {
    Result result;
    std::mutex lock;
    std::atomic<size_t> next{0};
    const Clock::time_point start = Clock::now();
    const auto worker = [&] {
        // next++ hands each index to exactly one worker, so each address is tried once; a worker
        // stops as soon as its index passes the end.
        for (size_t i = next++; i < addresses.size(); i = next++) {
            const Clock::time_point pcStart = Clock::now();
            std::string error;
            const bool ok = sendOne(addresses[i], port, name, bytes, &error);
            const double ms = msSince(pcStart);
            // The time is measured before the lock is taken, so waiting for another thread is not
            // counted as the PC's time.
            const std::lock_guard<std::mutex> guard(lock);
            if (ok) {
                ++result.sent;
                result.pcMs.push_back(ms);
            } else {
                result.failures.push_back(addresses[i] + ": " + error);
            }
        }
    };
    std::vector<std::thread> threads;
    // Parallel 8 with 3 addresses starts 3 threads; parallel 0, or no addresses at all, still
    // starts 1, which finds nothing to do and ends.
    const int slots = std::max(1, std::min<int>(parallel, static_cast<int>(addresses.size())));
    for (int i = 0; i < slots; ++i)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
    result.wallMs = msSince(start);
    return result;
}
