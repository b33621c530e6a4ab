#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <memory>

class ControlConnection;
class QTcpSocket;
class TextCodec;

// The smallest server that answers a student PC the way the console does, with the same
// framing, but without a database or a window. Measuring the simulator against it gives the
// cost of the network and the framing alone: the floor the console is compared with.
class ReferenceResponder : public QObject {
    Q_OBJECT
public:
    struct Options {
        QByteArray encoding = "CP950";
        bool testMode = true; // collecting test scores (else practice scores)
        int settleMs = 25;
        int graceMs = 2000;
        qint64 capBytes = 1024 * 1024;
        bool recordMessages = false; // keep every message received, for tests
    };
    struct Received {
        QString peer;
        QString text;
    };
    struct Counters {
        qint64 connections = 0;
        qint64 messages = 0;
        qint64 updates = 0;
        qint64 scores = 0;
        qint64 closedOversize = 0;
        qint64 closedMalformed = 0;
    };

    explicit ReferenceResponder(const Options& options, QObject* parent = nullptr);
    ~ReferenceResponder() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return m_server.serverPort(); }

    const Counters& counters() const { return m_counters; }
    const QList<Received>& received() const { return m_received; }

signals:
    void scoreStored(const QString& peer, const QStringList& fields);

private:
    struct Peer;

    void accept();
    void handle(Peer* peer, const QByteArray& bytes);
    void reply(Peer* peer, const QString& text);
    void drop(Peer* peer);

    Options m_options;
    std::shared_ptr<TextCodec> m_codec;
    QTcpServer m_server;
    Counters m_counters;
    QList<Received> m_received;
};
