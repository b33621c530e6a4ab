#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// A student PC's receiving side of a dispatch, for tests: listens on a loopback address,
// answers the console's words and keeps every file it receives.
class FakeReceiver : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        Normal,
        Silent,        // accepts the connection and never answers
        WrongReply,    // answers "SendFile" with a word the console does not expect
        SplitReplies,  // every answer goes out in two pieces, a moment apart
        CloseAfterName // drops the connection once it has the file name
    };

    struct File {
        QByteArray name;
        QByteArray bytes;
        int blocks = 0;
    };

    explicit FakeReceiver(Behaviour behaviour = Behaviour::Normal, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    void close();

    QList<File> files;   // complete files, in arrival order
    int connections = 0; // connections accepted
    int closed = 0;      // connections that ended
    QStringList errors;  // anything the console sent out of turn

signals:
    void connectionClosed();

private:
    void serve(QTcpSocket* socket);

    Behaviour m_behaviour;
    QTcpServer* m_server;
};
