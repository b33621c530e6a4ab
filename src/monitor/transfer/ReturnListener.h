#pragma once

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class ReturnService;

// A file socket on its own: listens and hands every accepted connection to the return service.
// The monitoring window's server can hand over its own connections to ReturnService::accept
// instead.
class ReturnListener : public QObject {
    Q_OBJECT
public:
    explicit ReturnListener(ReturnService& service, QObject* parent = nullptr);

    // Port 0 picks a free port; port() then tells which.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;

private:
    ReturnService& m_service;
    QTcpServer* m_server;
};
