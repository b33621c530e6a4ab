#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>

class Dialogs;
class OaDispatchServer;

// "與host連線": the console connects as a client to the address and port the teacher typed.
// The outcome goes to the log pane (connected, closed) or the errors pane (failed); what the host
// sends is not used.
class HostLink : public QObject {
    Q_OBJECT
public:
    static QString defaultPort() { return QStringLiteral("690"); }

    HostLink(OaDispatchServer& server, Dialogs& dialogs, QObject* parent = nullptr);

    // Closes an earlier link, then connects; an empty address or a bad port is refused.
    void connectTo(const QString& host, const QString& port);
    QAbstractSocket::SocketState state() const { return m_socket.state(); }

signals:
    void stateChanged(QAbstractSocket::SocketState state);

private:
    QString target() const;

    OaDispatchServer& m_server;
    Dialogs& m_dialogs;
    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
};
