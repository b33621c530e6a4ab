#pragma once

#include "ReturnContent.h"
#include "SimReport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

class QTcpSocket;
class RawTcpConnection;
class TextCodec;

// One simulated PC returning its test files to the console's file socket, as an asynchronous
// lock-step state machine: every word and every block is sent once the console's answer to the
// previous one is in, and each answer is timed. After the last file the PC reports
// "FileSendedSucess", says "EndProcess" and waits for the console to close the connection.
class ReturningPc : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress local;   // the PC's own address
        QHostAddress host;    // the console
        quint16 port = 700;   // its file port
        QList<qint64> sizes;  // one file per entry
        QString seatFolder;   // sent with "OpenFileToWrite,"
        QList<QString> names; // one per file
        quint32 seed = 1;     // with the PC and file numbers: the files' bytes
        int pcNumber = 1;
        int timeoutMs = 10000; // per answer
    };

    ReturningPc(const Options& options, const TextCodec& codec, QObject* parent = nullptr);

    void start();

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    int filesReturned() const { return m_fileIndex; }

signals:
    // The first word of the first file is on its way.
    void started();
    void replyTimed(Phase phase, double milliseconds);
    void fileReturned(const SimReport::ReturnedFile& file);
    void finished(ReturningPc* pc);

private:
    enum class Step { Offer, NameOffer, Name, Open, Take, Block, End, Closing };

    void beginFile();
    void sendStep(Step step);
    void onConnected();
    void onReceived(const QByteArray& bytes);
    void onAnswered();
    void onClosed(const QString& error);
    void finishRun(const QString& failure);

    Options m_options;
    const TextCodec& m_codec;
    // Connects; the exchange then runs on the connection taken over from it.
    QTcpSocket* m_socket;
    RawTcpConnection* m_link = nullptr;
    QTimer m_replyTimer;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_fileClock;
    Step m_step = Step::Offer;
    Phase m_phase = Phase::ReturnOffer;
    QByteArray m_expected;
    QByteArray m_inbox;
    int m_fileIndex = 0;
    qint64 m_sent = 0; // bytes of the current file sent so far
    std::optional<ReturnContent> m_content;
    QCryptographicHash m_md5{QCryptographicHash::Md5};
    bool m_finished = false;
    QString m_failure;
};
