#pragma once

#include "ReturnExchange.h"
#include "ReturnLink.h"

#include "monitor/StreamSettle.h"

#include <QAbstractSocket>
#include <QObject>

class QTcpSocket;
class ReturnService;

// One student PC's connection to the file socket: feeds what arrives to the return exchange in
// bounded slices, tells it when the stream has been quiet, carries its answers back and has its
// files synced by the service. Lives on the event loop's thread.
class ReturnSession : public QObject, private ReturnLink {
    Q_OBJECT
public:
    ReturnSession(QTcpSocket* socket, ReturnService& service, QObject* parent = nullptr);
    ~ReturnSession() override;

    void start();
    QString ip() const { return m_exchange.ip(); }

signals:
    // The connection is gone; the session deletes itself afterwards.
    void closed();

private:
    void reply(const QByteArray& bytes) override;
    void end() override;
    void syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done) override;

    void onReadyRead();
    void onQuiet(bool graceOver);
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);

    ReturnService& m_service;
    QTcpSocket* m_socket;
    ReturnExchange m_exchange;
    StreamSettle m_settle;
    bool m_closed = false;
};
