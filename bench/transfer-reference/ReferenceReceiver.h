#pragma once

#include <string>

// The console's side of returned files done the plainest way: a thread per connection, blocking
// reads, and what one read brings taken as one whole message (a block: up to 1023 bytes, read
// on while more is already there). Files are written as "<name>.part", synced to disk and
// renamed on "TheEnd", as the console commits them; they land in <dir>/<seat folder>/<name>.
class ReferenceReceiver {
public:
    explicit ReferenceReceiver(std::string dir) : m_dir(std::move(dir)) {}

    // Listens on an address in 127.0.0.0/8 (port 0: a free one); false with the reason.
    bool listen(const std::string& address, unsigned port, std::string* error);
    unsigned port() const { return m_port; }
    // Accepts connections until the process ends.
    [[noreturn]] void serve();

private:
    void serveConnection(int fd) const;

    std::string m_dir;
    int m_listener = -1;
    unsigned m_port = 0;
};
