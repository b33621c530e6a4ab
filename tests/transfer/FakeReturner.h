#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QTcpSocket;

// A student PC returning files to the console's file socket, for tests. It can bind its own
// loopback address (so the console sees a distinct PC) and can send every message one byte per
// write, with the event loop turning between the bytes.
class FakeReturner : public QObject {
    Q_OBJECT
public:
    explicit FakeReturner(const QString& localAddress = QStringLiteral("127.0.0.1"),
                          QObject* parent = nullptr);

    bool connectTo(quint16 port);
    void setSingleByteWrites(bool on) { m_singleBytes = on; }

    void send(const QByteArray& bytes);
    // Waits for exactly `reply` to arrive next; false when something else or nothing comes.
    bool expect(const QByteArray& reply, int timeoutMs = 5000);
    bool exchange(const QByteArray& message, const QByteArray& reply) {
        send(message);
        return expect(reply);
    }
    // The whole return of one file: every step must get its reply.
    bool sendFile(const QByteArray& name, const QByteArray& content,
                  const QByteArray& subFolder = QByteArray());
    // Sends the opening steps of a file and `blocks` full blocks, then stops.
    bool startFile(const QByteArray& name, const QByteArray& subFolder, int blocks);

    bool waitClosed(int timeoutMs = 5000);
    bool isClosed() const { return m_closed; }
    QByteArray pending() const { return m_received; }
    void abort();

private:
    QTcpSocket* m_socket;
    QByteArray m_received;
    bool m_singleBytes = false;
    bool m_closed = false;
};
