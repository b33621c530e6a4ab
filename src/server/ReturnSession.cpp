#include "server/ReturnSession.h"

#include "server/ReturnService.h"
#include "wire/RawTcpConnection.h"
#include "wire/SyncedReply.h"
#include "wire/TransferProtocol.h"

#include "core/AppContext.h"

#include <QTcpSocket>

ReturnSession::ReturnSession(QTcpSocket* socket, ReturnService& service, QObject* parent)
    : QObject(parent), m_limits(StreamLimits::of(service.context().settings)), m_service(service),
      m_link(nullptr), m_exchange(service, *this, transfer::peerIp(socket->peerAddress())),
      m_settle(m_limits) {
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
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
        QMetaObject::invokeMethod(this, &ReturnSession::finish, Qt::QueuedConnection);
        return;
    }
    if (!m_early.isEmpty())
        onReceived(std::exchange(m_early, {}));
}

void ReturnSession::abort() {
    discardReply();
    if (m_link)
        m_link->abort();
    finish();
}

void ReturnSession::onReceived(const QByteArray& bytes) {
    const qint64 before = m_exchange.buffered();
    m_exchange.received(bytes);
    if (m_exchange.isOver() || m_exchange.buffered() == 0) {
        m_settle.stop();
        m_messageSince.invalidate();
        return;
    }
    // While the exchange waits for the disk, what comes waits too: it is measured once the
    // exchange takes bytes again (resumed).
    if (m_exchange.isHeld())
        return;
    // A peer that trickles a message byte by byte would keep its place for hours. What is left
    // after a message was taken is the start of the next one.
    const bool messageTaken = m_exchange.buffered() < before + bytes.size();
    if (!m_messageSince.isValid() || messageTaken) {
        m_messageSince.start();
    } else if (m_messageSince.hasExpired(m_limits.messageMs)) {
        refuse(QStringLiteral("學生電腦 IP=%1 的一則訊息 %2 毫秒仍未傳完")
                   .arg(ip())
                   .arg(m_messageSince.elapsed()));
        return;
    }
    m_settle.arrived();
}

void ReturnSession::onQuiet(bool graceOver) {
    // Bytes waiting in the system came while the event loop was busy: they are read first.
    if (m_link && m_link->holdsUnread()) {
        m_link->readNow();
        return;
    }
    if (m_exchange.quiet(graceOver))
        m_settle.waitForGrace();
}

void ReturnSession::resumed() {
    if (m_closed || m_exchange.buffered() == 0)
        return;
    m_messageSince.start();
    m_settle.arrived();
}

void ReturnSession::reply(const QByteArray& bytes) {
    if (!m_link)
        return;
    m_link->send(bytes);
    if (m_link->unsent() > m_limits.outputCap)
        QMetaObject::invokeMethod(
            this,
            [this] {
                refuse(QStringLiteral("學生電腦 IP=%1 不讀取主控台的回覆（%2 位元組未送出）")
                           .arg(ip())
                           .arg(m_link ? m_link->unsent() : 0));
            },
            Qt::QueuedConnection);
}

std::shared_ptr<SyncedReply> ReturnSession::replyOnSync(const QByteArray& bytes) {
    // The exchange sends nothing else until the score is settled, so only bytes already waiting
    // here could come after the reply.
    if (m_closed || !m_link || !m_link->isOpen() || m_link->unsent() > 0)
        return nullptr;
    m_reply = SyncedReply::prepare(m_link->descriptor(), bytes);
    return m_reply;
}

void ReturnSession::sendReply(const QByteArray& bytes) {
    if (!m_reply) {
        reply(bytes);
        return;
    }
    const QByteArray rest = std::exchange(m_reply, nullptr)->withdraw();
    if (!rest.isEmpty())
        reply(rest);
}

void ReturnSession::discardReply() {
    // Withdrawn, its descriptor is closed too: the connection ends when this session closes it.
    if (m_reply)
        std::exchange(m_reply, nullptr)->withdraw();
}

void ReturnSession::refuse(const QString& reason) {
    if (m_closed)
        return;
    m_settle.stop();
    emit failed(reason);
    abort();
}

void ReturnSession::syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done) {
    m_service.syncToDisk(file, this, done);
}

void ReturnSession::end() {
    if (m_closed) {
        disposeWhenDone();
        return;
    }
    discardReply();
    if (m_link)
        m_link->close();
    finish();
}

void ReturnSession::finish() {
    if (m_closed)
        return;
    m_closed = true;
    m_settle.stop();
    discardReply();
    m_exchange.closed();
    emit closed();
    disposeWhenDone();
}

void ReturnSession::disposeWhenDone() {
    // A score still on its way is settled by the exchange all the same (a refusal logged, the
    // views told of a stored one); it ends the link again then.
    if (!m_exchange.scoreOnItsWay())
        deleteLater();
}
