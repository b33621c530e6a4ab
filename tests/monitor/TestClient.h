#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

// A student PC for the tests: connects from its own loopback address (127.0.0.x, so the console
// sees distinct PCs), writes raw bytes and collects everything the console answers.
class TestClient : public QObject {
    Q_OBJECT
public:
    explicit TestClient(const QString& localIp = QStringLiteral("127.0.0.1"));

    // Connects to 127.0.0.1:port; true once connected.
    bool connectTo(quint16 port);
    quint16 localPort() const { return m_socket.localPort(); }
    QString localIp() const { return m_localIp; }
    // The socket itself, for reading past Qt while the event loop does not run.
    qintptr descriptor() const { return m_socket.socketDescriptor(); }

    void write(const QByteArray& bytes);
    // The text in CP950, as one write.
    void send(const QString& text);
    // One write per byte.
    void writeBytewise(const QByteArray& bytes);

    // Everything received so far, decoded from CP950.
    QString received() const;
    // Waits until `text` appears in what arrived after the previous wait; `before` gets what
    // arrived ahead of it. Consumes through the found text. False when it did not come in time.
    bool waitFor(const QString& text, QString* before = nullptr, int timeoutMs = 10000);
    // Sends "[CheckUserExit] " and waits for its answer: everything the console sends to this
    // PC before then is in `before`. Proves that all earlier messages were handled.
    bool roundTrip(QString* before = nullptr);
    // Text received and not yet consumed by a wait.
    QString unread() const;

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool waitForClosed(int timeoutMs = 10000);
    void close();

private:
    QString m_localIp;
    QTcpSocket m_socket;
    QByteArray m_bytes;
    qsizetype m_consumed = 0; // characters of the decoded text already consumed
};
