/*
 * Carries one acknowledgement from the sync thread to a socket that the event loop keeps owning.
 * prepare duplicates the descriptor. settle, withdraw, or a sendAlongside whose write reports
 * waiting bytes each set m_done and close the duplicate, all under m_mutex. From then on,
 * m_written tells how much of m_bytes the sync thread sent, and the event loop sends only what
 * follows.
 */
#include "wire/SyncedReply.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

std::shared_ptr<SyncedReply> SyncedReply::prepare(int descriptor, QByteArray bytes) {
    if (descriptor < 0)
        return nullptr;
    // F_DUPFD_CLOEXEC gives a new number that stays open after the event loop closes the original,
    // and is closed on exec.
    const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        return nullptr;
    return std::shared_ptr<SyncedReply>(new SyncedReply(duplicate, std::move(bytes)));
}

SyncedReply::SyncedReply(int descriptor, QByteArray bytes)
    : m_descriptor(descriptor), m_bytes(std::move(bytes)) {}

SyncedReply::~SyncedReply() {
    closeDescriptor();
}

void SyncedReply::closeDescriptor() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void SyncedReply::settle(bool onDisk) {
    const std::lock_guard lock(m_mutex);
    if (m_done)
        return;
    m_done = true;
    if (onDisk) {
        // MSG_DONTWAIT keeps the sync thread from blocking on a full buffer. MSG_NOSIGNAL turns a
        // closed peer into an error instead of SIGPIPE. Whatever this send leaves unwritten is
        // sent later by the event loop.
        const ssize_t written =
            ::send(m_descriptor, m_bytes.constData(), static_cast<size_t>(m_bytes.size()),
                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0)
            m_written = written;
    }
    closeDescriptor();
}

QByteArray SyncedReply::withdraw() {
    const std::lock_guard lock(m_mutex);
    m_done = true;
    closeDescriptor();
    // Example: with 20 bytes of which settle wrote 12, this returns the last 8. A second call
    // finds m_written at the size and returns nothing.
    const QByteArray rest = m_bytes.mid(m_written);
    m_written = m_bytes.size();
    return rest;
}

void SyncedReply::sendAlongside(const std::function<bool(const QByteArray& replyRest)>& write) {
    const std::lock_guard lock(m_mutex);
    QByteArray rest;
    if (m_done) {
        rest = m_bytes.mid(m_written);
        m_written = m_bytes.size();
    }
    // A still-pending reply is closed only when write reports waiting bytes; otherwise settle may
    // still send it.
    if (write(rest) && !m_done) {
        // Bytes wait in the socket's buffer; the event loop sends the reply after them.
        m_done = true;
        closeDescriptor();
    }
}
