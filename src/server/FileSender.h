#pragma once

#include "server/DispatchPayload.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class RawTcpConnection;

// Sends the dispatch files to one student PC over its own connection, one lock-step exchange at
// a time: each word waits for its exact reply, which may arrive in pieces. A refused or lost
// connection, a wrong reply or a PC that stays silent past the reply time-out ends the send.
// Lives on the event loop's thread; every word and block goes out as soon as its turn comes, on
// the plain descriptor of the connection.
class FileSender : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Sent, Failed, Cancelled };

    struct Options {
        quint16 port = 580;
        int replyTimeoutMs = 30000;
    };

    FileSender(const QString& address, const QList<DispatchFile>& files, Options options,
               QObject* parent = nullptr);
    ~FileSender() override;

    void start();
    // Stops at once; finished() follows with Outcome::Cancelled.
    void cancel();

    QString address() const { return m_address; }
    int filesTotal() const { return static_cast<int>(m_files.size()); }
    int filesDone() const { return m_fileIndex; }
    Outcome outcome() const { return m_outcome; }
    QString failureReason() const { return m_reason; }
    // The socket's error code when the connection failed, else -1.
    int socketError() const { return m_socketError; }

signals:
    void fileSent(int filesDone, int filesTotal);
    void finished();

private:
    enum class Phase { SendFile, SendFileName, Name, Open, Take, Block, End };

    void sendPhase();
    void advance();
    void onConnected();
    void onReceived(const QByteArray& bytes);
    void onReplyTimer();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void finish(Outcome outcome, const QString& reason);

    QString m_address;
    QList<DispatchFile> m_files;
    Options m_options;
    // Connects; the exchange then runs on the connection taken over from it.
    QTcpSocket* m_socket = nullptr;
    RawTcpConnection* m_link = nullptr;
    QTimer m_replyTimer;
    // Since the latest word went out (or the connection was asked for).
    QElapsedTimer m_waiting;
    Phase m_phase = Phase::SendFile;
    int m_fileIndex = 0;
    qint64 m_blockIndex = 0;
    QByteArray m_expected;
    QByteArray m_reply;
    Outcome m_outcome = Outcome::Running;
    QString m_reason;
    int m_socketError = -1;
};
