#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

// A student PC for the command tests: connects to the console from its own loopback address
// (127.0.0.x, so every PC is a distinct address), writes messages in CP950 and keeps what the
// console sends.
class StudentPc : public QObject {
    Q_OBJECT
public:
    explicit StudentPc(const QString& ip);

    QString ip() const { return m_ip; }
    bool connectTo(quint16 port);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QString& text);
    // Waits until `text` arrives after what earlier waits consumed; `before` gets what came
    // ahead of it.
    bool waitFor(const QString& text, QString* before = nullptr);
    // Asks "[CheckUserExit] " and waits for the answer: everything the console sent since the
    // previous wait lands in `before`, so it proves what this PC did (not) receive.
    bool roundTrip(QString* before = nullptr);
    bool waitForClosed();
    void close();

private:
    QString received() const;

    QString m_ip;
    QTcpSocket m_socket;
    QByteArray m_bytes;
    qsizetype m_consumed = 0;
};
