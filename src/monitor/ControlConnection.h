#pragma once

#include "MessageFramer.h"
#include "SocketElements.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

// One element of the control socket array: the accepted connection of one student PC, its
// receive buffer and its tag. The element outlives its socket: when the connection ends the
// element is closed and waits to be reused by the next PC.
class ControlConnection : public QObject {
    Q_OBJECT
public:
    // `keywords`: the commands of the peer's catalogue; a message ends where one of them begins.
    ControlConnection(int index, int settleMs, qint64 bufferCap, QList<QByteArray> keywords,
                      QObject* parent = nullptr);

    int index() const { return m_index; }
    ElementState state() const;
    QString peerIp() const { return m_peerIp; }
    quint16 peerPort() const { return m_peerPort; }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Takes over an accepted socket; the element becomes connected.
    void attach(QTcpSocket* socket);
    // Ends the connection from the console's side, dropping anything still buffered.
    void close();
    void send(const QByteArray& bytes);
    // Received bytes not yet handed on as a message.
    QByteArray pendingBytes() const { return m_framer.buffered(); }

signals:
    // A whole message, in arrival order.
    void messageReceived(ControlConnection* element, const QByteArray& message);
    // The peer closed; every message it sent before was delivered first.
    void peerClosed(ControlConnection* element);
    void socketFailed(ControlConnection* element, const QString& description);
    void bufferOverflowed(ControlConnection* element, qint64 bytes);

private:
    void readArrival();
    void deliverComplete();
    void deliverRest();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    bool isOpen() const;

    const int m_index;
    const qint64 m_bufferCap;
    QPointer<QTcpSocket> m_socket;
    MessageFramer m_framer;
    QTimer m_settle;
    QString m_peerIp;
    quint16 m_peerPort = 0;
    QString m_tag;
};
