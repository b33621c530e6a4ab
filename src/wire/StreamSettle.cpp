/*
 * A single-shot timer, restarted by each arrival, emits quiet unless the socket still holds unread
 * bytes, in which case it waits another settle time; the clock since the last arrival tells
 * whether grace is over.
 */
#include "wire/StreamSettle.h"

#include <QTcpSocket>

#include <sys/ioctl.h>

StreamSettle::StreamSettle(const StreamLimits& limits, QObject* parent)
    : QObject(parent), m_limits(limits) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &StreamSettle::onTimeout);
}

void StreamSettle::arrived() {
    m_sinceArrival.start();
    m_timer.start(m_limits.settleMs);
}

void StreamSettle::waitForGrace() {
    const qint64 left = m_limits.graceMs - m_sinceArrival.elapsed();
    // Never shorter than the settle time: with grace 2000, settle 25 and 1990 ms gone, the 10 ms
    // left become 25.
    m_timer.start(static_cast<int>(std::max<qint64>(left, m_limits.settleMs)));
}

void StreamSettle::stop() {
    m_timer.stop();
}

bool StreamSettle::holdsUnread(QTcpSocket* socket) {
    if (!socket)
        return false;
    if (socket->bytesAvailable() > 0)
        return true;
    int pending = 0;
    const qintptr descriptor = socket->socketDescriptor();
    return descriptor >= 0 && ::ioctl(static_cast<int>(descriptor), FIONREAD, &pending) == 0 &&
           pending > 0;
}

void StreamSettle::onTimeout() {
    // Bytes waiting in the socket arrived during a busy spell; their readyRead comes next.
    if (holdsUnread(m_socket)) {
        m_timer.start(m_limits.settleMs);
        return;
    }
    // A clock that arrived() never started never counts as grace over.
    emit quiet(m_sinceArrival.isValid() && m_sinceArrival.elapsed() >= m_limits.graceMs);
}
