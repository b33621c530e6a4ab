#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTcpSocket;
class RawTcpConnection;
class TextCodec;

// A student PC's side of one dispatch connection from the console: answers every word of the
// lock-step exchange and stores each file in its folder. Words are recognised as soon as they
// are whole (the PC always knows which word comes next). The file name and a block shorter than
// 1023 bytes have no end marker: they are complete when the console has been quiet for the
// settle time, or, with a settle time of 0, with the read they arrived in.
// A file is written as "<name>.part" and renamed on "TheEnd", so a broken dispatch leaves no
// file under the real name.
class DispatchReceiver : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder; // where the files go
        int settleMs = 25;
        int timeoutMs = 10000; // longest silence in the middle of a file
        int replyDelayMs = 0;  // every answer waits this long, as over a network to a busy PC
    };

    DispatchReceiver(QTcpSocket* socket, const TextCodec& codec, const Options& options,
                     QObject* parent = nullptr);
    ~DispatchReceiver() override;

signals:
    void fileStored(const QString& path, qint64 bytes, double milliseconds);
    // The exchange went wrong or broke off; the connection is closed and finished() follows.
    void failed(const QString& reason);
    // The connection is over; the receiver deletes itself.
    void finished();

private:
    enum class State { Offer, NameOffer, Name, Open, TakeOrEnd, Block };

    void onReceived(const QByteArray& bytes);
    void onSettled();
    void onDisconnected();
    // Consumes whatever is complete; false once the connection has failed.
    bool process();
    // Whether the buffer holds exactly `word`, only its start so far, or something else.
    enum class Match { Whole, Partial, Wrong };
    Match match(const QByteArray& word) const;
    bool takeName();
    bool openFile();
    bool takeBlock(qsizetype size);
    bool finishFile();
    void reply(const QByteArray& word);
    void fail(const QString& reason);
    void end();

    RawTcpConnection* m_link = nullptr;
    const TextCodec& m_codec;
    Options m_options;
    QString m_peer;
    QByteArray m_buffer;
    QTimer m_settleTimer;
    QTimer m_silenceTimer;
    QElapsedTimer m_sinceArrival;
    QElapsedTimer m_fileClock;
    State m_state = State::Offer;
    QString m_name;
    std::unique_ptr<QFile> m_file;
    qint64 m_bytes = 0;
    bool m_ended = false;
};
