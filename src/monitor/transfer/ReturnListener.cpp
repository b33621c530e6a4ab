/*
 * Owns a QTcpServer and passes each accepted connection to the return service; a failed listen
 * reports a message that names the port and the server's error.
 */
#include "ReturnListener.h"

#include "ReturnService.h"

#include <QTcpServer>
#include <QTcpSocket>

ReturnListener::ReturnListener(ReturnService& service, QObject* parent)
    : QObject(parent), m_service(service), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several connections, so the queue is drained
        // until empty.
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            m_service.accept(socket);
    });
}

bool ReturnListener::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (m_server->listen(address, port))
        return true;
    *error = QStringLiteral("無法在連接埠 %1 接受連線：%2").arg(port).arg(m_server->errorString());
    return false;
}

quint16 ReturnListener::port() const {
    return m_server->serverPort();
}
