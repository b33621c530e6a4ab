#pragma once

#include "SocketElements.h"
#include "store/ErrorLog.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The file socket of the monitoring console: student PCs connect here to return their result
// files. Element 0 is the listener; accepted connections fill elements 1, 2, ... in the same
// reuse order as the control socket. The return protocol itself is handled in `arrival`.
class FileTransferServer : public QObject {
    Q_OBJECT
public:
    explicit FileTransferServer(ErrorLog log, QObject* parent = nullptr);
    ~FileTransferServer() override;

    // Listens on `port` (0: any free port); false with the reason in `error`/`errorString`.
    bool listen(const QHostAddress& address, quint16 port, QAbstractSocket::SocketError* error,
                QString* errorString);
    bool isListening() const { return m_listener.isListening(); }
    quint16 port() const { return m_port; }
    // Listens again when the listener stopped; called by the console's housekeeping.
    void keepListening();

    int connectedCount() const;
    ElementState state(int index) const;
    void closeAll();

private:
    void acceptPending();
    void arrival(int index);
    void closeElement(int index);
    void onError(int index);

    ErrorLog m_log;
    QTcpServer m_listener;
    QHostAddress m_address;
    quint16 m_wantedPort = 0;
    quint16 m_port = 0;
    bool m_started = false;
    QList<QPointer<QTcpSocket>> m_elements{nullptr}; // element 0 stands for the listener
};
