/*
 * Receives files from loopback clients through a word-by-word exchange: a file name, then an
 * optional folder, then blocks of data, then an end word. listen binds and records the port; serve
 * then accepts forever and gives each connection a detached thread running serveConnection, with
 * its own step state and file. A file is written under a .part name and renamed into place only on
 * TheEnd, and an unfinished one is removed when the connection ends. Names and folders arrive in
 * code page 950 and are converted to UTF-8; any word out of turn drops the connection.
 */
#include "ReferenceReceiver.h"

#include "BlockingSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr size_t kReadCapacity = 64 * 1024;

// Rejects empty names, names over 255 bytes, either slash and any "..", so a name can point only
// into its own folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

// Names travel in code page 950; they are stored in UTF-8 as the console stores them.
std::string fromCp950(const std::string& bytes) {
    iconv_t codec = iconv_open("UTF-8", "CP950");
    if (codec == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string in = bytes;
    // Each CP950 character is one or two bytes and becomes at most three UTF-8 bytes, so three
    // bytes per input byte is enough; 10 bytes in get 34 bytes of room. A codec that cannot be
    // opened, or an invalid sequence, gives an empty string, which isPlainName rejects.
    std::string out(bytes.size() * 3 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t fromLeft = in.size();
    size_t toLeft = out.size();
    const size_t converted = iconv(codec, &from, &fromLeft, &to, &toLeft);
    iconv_close(codec);
    if (converted == static_cast<size_t>(-1))
        return std::string();
    out.resize(out.size() - toLeft);
    return out;
}

bool startsWith(std::string_view text, std::string_view word) {
    return text.substr(0, word.size()) == word;
}

// One returned file being written.
class OpenFile {
public:
    // A file still open was never committed, so its .part file is removed.
    ~OpenFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_partPath.c_str());
        }
    }
    bool open(const std::string& folder, const std::string& name) {
        ::mkdir(folder.c_str(), 0755);
        m_path = folder + "/" + name;
        m_partPath = m_path + ".part";
        m_fd = ::open(m_partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        return m_fd >= 0;
    }
    bool write(std::string_view bytes) {
        return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    bool commit() {
        const bool ok = ::fdatasync(m_fd) == 0 && ::close(m_fd) == 0 &&
                        ::rename(m_partPath.c_str(), m_path.c_str()) == 0;
        m_fd = -1;
        return ok;
    }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_partPath;
};
} // namespace

bool ReferenceReceiver::listen(const std::string& address, unsigned port, std::string* error) {
    if (!isLoopbackAddress(address)) {
        *error = "refusing " + address + ": only 127.0.0.0/8";
        return false;
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    // getsockname reads back the bound port, so with port 0 m_port holds the port the system
    // chose.
    socklen_t length = sizeof at;
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(m_listener, 128) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    m_port = ntohs(at.sin_port);
    return true;
}

void ReferenceReceiver::serve() {
    for (;;) {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The detached thread captures this, so the receiver must outlive every connection.
        // serveConnection is const, so the threads only read the receiver's members.
        std::thread([this, fd] { serveConnection(fd); }).detach();
    }
}

void ReferenceReceiver::serveConnection(int fd) const {
    BlockingSocket socket(fd);
    enum class Step { Idle, NameDue, Named, Open } step = Step::Idle;
    std::string name;
    OpenFile file;
    for (;;) {
        std::string message = socket.readSome(kReadCapacity);
        if (message.empty())
            return;
        std::string_view rest(message);
        // Words have no terminator, so one read may hold several back to back. Each branch removes
        // its own word and the loop goes on with the rest: "SendFileName" followed by "a.txt" in
        // one read yields the name on the next pass.
        while (!rest.empty()) {
            // The name is the whole rest of the read, so it must arrive within one read with
            // nothing after it.
            if (step == Step::NameDue) {
                name = fromCp950(std::string(rest));
                if (!isPlainName(name))
                    return;
                step = Step::Named;
                socket.writeAll("GetFileName");
                break;
            }
            // SendFileName must be tested before SendFile, because SendFile is its prefix.
            if (startsWith(rest, "SendFileName")) {
                rest.remove_prefix(12);
                step = Step::NameDue;
                socket.writeAll("AcceptFileName");
            } else if (startsWith(rest, "SendFile")) {
                rest.remove_prefix(8);
                step = Step::Idle;
                socket.writeAll("AcceptFile");
            } else if (startsWith(rest, "OpenFileToWrite") && step == Step::Named) {
                std::string folder = fromCp950(std::string(rest.substr(15)));
                rest = {};
                if (!folder.empty() && (folder[0] != ',' || !isPlainName(folder.substr(1))))
                    return;
                if (!file.open(folder.empty() ? m_dir : m_dir + "/" + folder.substr(1), name))
                    return;
                step = Step::Open;
                socket.writeAll("ReadyToAccept");
            } else if (startsWith(rest, "Command-Take") && step == Step::Open) {
                rest.remove_prefix(12);
                socket.writeAll("GetCommand-Take");
                // A block is at most kBlockSize bytes, and further reads top it up while bytes are
                // already waiting: 600 bytes and then 423 make 1023. It stops short when nothing
                // is waiting, so a final short block is accepted.
                std::string block = socket.readSome(BlockingSocket::kBlockSize);
                while (!block.empty() && block.size() < BlockingSocket::kBlockSize &&
                       socket.hasMore())
                    block += socket.readSome(BlockingSocket::kBlockSize - block.size());
                if (block.empty() || !file.write(block))
                    return;
                socket.writeAll("GetBinaryData");
            } else if (startsWith(rest, "TheEnd") && step == Step::Open) {
                rest.remove_prefix(6);
                if (!file.commit())
                    return;
                // Returning to Idle lets the same connection send another file.
                step = Step::Idle;
                socket.writeAll("TheEnd");
            } else if (startsWith(rest, "FileSendedSucess")) {
                rest.remove_prefix(16);
            } else if (startsWith(rest, "EndProcess")) {
                return;
            } else {
                return; // out of turn: drop the connection
            }
        }
    }
}
