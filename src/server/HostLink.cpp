/*
 * Runs a client QTcpSocket to a host the teacher names. connectTo() checks the input, aborts any
 * earlier link and connects, and the socket's signals write connected, closed and failed lines to
 * the server's panes.
 */
#include "server/HostLink.h"

#include "core/Dialogs.h"
#include "server/OaDispatchServer.h"

HostLink::HostLink(OaDispatchServer& server, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_server(server), m_dialogs(dialogs) {
    connect(&m_socket, &QTcpSocket::stateChanged, this, &HostLink::stateChanged);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_server.log(
            {OaPane::Log, OaColour::Black, QStringLiteral("   已與 host %1 連線").arg(target())});
    });
    // Incoming data is read and thrown away so it does not pile up in the buffer.
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_socket.readAll(); });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        m_server.log({OaPane::Log, OaColour::Black,
                      QStringLiteral("   與 host %1 的連線已中斷").arg(target())});
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                // A remote close is already reported by the disconnected handler, so it is not
                // also logged as an error.
                if (error == QAbstractSocket::RemoteHostClosedError)
                    return;
                m_server.log({OaPane::Errors, OaColour::Red,
                              QStringLiteral("   無法與 host %1 連線：%2")
                                  .arg(target(), m_socket.errorString())});
            });
}

void HostLink::connectTo(const QString& host, const QString& port) {
    const QString address = host.trimmed();
    bool ok = false;
    // toUInt() fails on non-digits. "0" and "70000" parse but fail the range check below.
    const uint number = port.trimmed().toUInt(&ok);
    if (address.isEmpty()) {
        m_dialogs.warning(QStringLiteral("請輸入 host 的 IP 位址"));
        return;
    }
    if (!ok || number == 0 || number > 65535) {
        m_dialogs.warning(QStringLiteral("連接埠必須是 1 到 65535 的數字"));
        return;
    }
    // A link that is still busy from an earlier attempt goes first.
    m_socket.abort();
    m_host = address;
    m_port = static_cast<quint16>(number);
    m_socket.connectToHost(m_host, m_port);
}

QString HostLink::target() const {
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}
