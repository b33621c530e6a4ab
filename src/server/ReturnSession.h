#pragma once

#include "server/ReturnExchange.h"
#include "server/ReturnLink.h"

#include "wire/StreamSettle.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QTcpSocket;
class RawTcpConnection;
class ReturnService;
class SyncedReply;

// One student PC's connection to the file socket: feeds what arrives to the return exchange,
// tells it when the stream has been quiet (only once the system holds no unread bytes for it),
// carries its answers back (a score's acknowledgement written by the log-sync thread when it can)
// and has its files synced by the service. The exchange runs on the connection's plain
// descriptor, taken over from the accepted socket. Lives on the event loop's thread.
class ReturnSession : public QObject, private ReturnLink {
    Q_OBJECT
public:
    ReturnSession(QTcpSocket* socket, ReturnService& service, QObject* parent = nullptr);
    ~ReturnSession() override;

    void start();
    QString ip() const { return m_exchange.ip(); }
    bool isConnected() const { return !m_closed; }
    // Cuts the connection now; the session ends itself.
    void abort();

signals:
    // The connection failed (not the PC's normal close); closed() follows.
    void failed(const QString& error);
    // The connection is gone; the session deletes itself afterwards, once a score it handed in
    // is settled.
    void closed();

private:
    void reply(const QByteArray& bytes) override;
    void end() override;
    void syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done) override;
    std::shared_ptr<SyncedReply> replyOnSync(const QByteArray& bytes) override;
    void sendReply(const QByteArray& bytes) override;
    void discardReply() override;
    void resumed() override;

    void onReceived(const QByteArray& bytes);
    void onQuiet(bool graceOver);
    void finish();
    // Deletes the session once it is closed and the exchange has no score on its way.
    void disposeWhenDone();
    // Ends the connection for a fault of the peer's: logged through failed(), then cut.
    void refuse(const QString& reason);

    StreamLimits m_limits;
    ReturnService& m_service;
    RawTcpConnection* m_link;
    // What the socket had read before the connection was taken over.
    QByteArray m_early;
    ReturnExchange m_exchange;
    StreamSettle m_settle;
    // Since when the message being received has been arriving (invalid between messages).
    QElapsedTimer m_messageSince;
    // The acknowledgement of the score being stored, left to the log-sync thread.
    std::shared_ptr<SyncedReply> m_reply;
    bool m_closed = false;
};
