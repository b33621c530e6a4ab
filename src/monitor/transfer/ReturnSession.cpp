/*
 * Wraps one accepted socket. It reads what had already arrived, hands the socket over to a
 * RawTcpConnection and deletes the QTcpSocket later. From then on it feeds received bytes to the
 * exchange and drives the settle timer. The exchange replies and ends through this object as its
 * link. finish runs once, whatever ends the session: it stops the timer, drops the exchange's
 * unfinished file, emits closed and deletes the session later.
 */
#include "ReturnSession.h"

#include "RawTcpConnection.h"
#include "ReturnService.h"
#include "TransferProtocol.h"

#include "shell/AppContext.h"

#include <QTcpSocket>

ReturnSession::ReturnSession(QTcpSocket* socket, ReturnService& service, QObject* parent)
    : QObject(parent), m_service(service), m_link(nullptr),
      m_exchange(service, *this, transfer::peerIp(socket->peerAddress())),
      m_settle(StreamLimits::of(service.context().settings)) {
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Read before the take-over so bytes already in the socket's buffer are not lost; start
    // replays them.
    m_early = socket->readAll();
    m_link = RawTcpConnection::takeOver(*socket, this);
    socket->deleteLater();
    connect(&m_settle, &StreamSettle::quiet, this, &ReturnSession::onQuiet);
    if (!m_link)
        return;
    connect(m_link, &RawTcpConnection::received, this, &ReturnSession::onReceived);
    connect(m_link, &RawTcpConnection::closed, this, [this](const QString& error) {
        if (!error.isEmpty())
            emit failed(error);
        finish();
    });
}

ReturnSession::~ReturnSession() = default;

void ReturnSession::start() {
    if (!m_link) {
        // Queued, so closed is emitted only after the caller has connected to it and returned.
        QMetaObject::invokeMethod(this, &ReturnSession::finish, Qt::QueuedConnection);
        return;
    }
    if (!m_early.isEmpty())
        onReceived(std::exchange(m_early, {}));
}

void ReturnSession::abort() {
    if (m_link)
        m_link->abort();
    finish();
}

void ReturnSession::onReceived(const QByteArray& bytes) {
    m_exchange.received(bytes);
    // With the exchange over or nothing left buffered there is no tail to settle; otherwise each
    // arrival restarts the quiet wait.
    if (m_exchange.isOver() || m_exchange.buffered() == 0)
        m_settle.stop();
    else
        m_settle.arrived();
}

void ReturnSession::onQuiet(bool graceOver) {
    // Bytes waiting in the system came while the event loop was busy: they are read first.
    if (m_link && m_link->holdsUnread()) {
        m_link->readNow();
        return;
    }
    // True means the tail is a partial word, so the timer waits on for the grace period.
    if (m_exchange.quiet(graceOver))
        m_settle.waitForGrace();
}

void ReturnSession::reply(const QByteArray& bytes) {
    if (m_link)
        m_link->send(bytes);
}

void ReturnSession::syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done) {
    m_service.syncToDisk(file, this, done);
}

void ReturnSession::end() {
    if (m_link)
        m_link->close();
    finish();
}

void ReturnSession::finish() {
    // Several paths can lead here (link closed, abort, end), so the first one wins and later calls
    // do nothing.
    if (m_closed)
        return;
    m_closed = true;
    m_settle.stop();
    m_exchange.closed();
    emit closed();
    deleteLater();
}
