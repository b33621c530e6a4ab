#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class QTcpSocket;

// One student PC's control connection: bound to the PC's own loopback address, writing batches
// of messages in the chosen style, and collecting what the console sends in an inbox.
class ControlLink : public QObject {
    Q_OBJECT
public:
    struct WriteStyle {
        bool merge = false;      // a whole batch in one write
        bool splitBytes = false; // one byte per write
        int splitGapMs = 1;      // pause between single bytes
    };

    ControlLink(const WriteStyle& style, QObject* parent = nullptr);

    // Binds to `local` and connects to the console; false (with the reason) when the bind fails.
    bool open(const QHostAddress& local, const QHostAddress& host, quint16 port, QString* error);

    // Writes the messages in order; `written` runs once the last byte has gone to the socket.
    void send(const QList<QByteArray>& messages, std::function<void()> written = {});
    // Writes bytes as they are, at once, whatever the style.
    void writeRaw(const QByteArray& bytes);

    // Whether the connection to the console was ever established.
    bool wasConnected() const { return m_connected; }

    // What the console has sent and nobody has consumed yet.
    QByteArray& inbox() { return m_inbox; }

    // Closes after the pending bytes are out, then deletes itself; no closed() signal follows.
    void closeGracefully();
    // Drops the connection at once; no closed() signal follows.
    void abort();

signals:
    void arrived();
    // The console closed the connection, or it failed (refused, reset).
    void closed(const QString& reason);

private:
    struct PendingCallback {
        qint64 untilByte;
        std::function<void()> written;
    };

    void writeNextByte();
    void onError();

    WriteStyle m_style;
    QTcpSocket* m_socket;
    QByteArray m_inbox;
    QTimer m_byteTimer;
    QByteArray m_pending;
    qint64 m_bytesDribbled = 0;
    qint64 m_bytesQueued = 0;
    std::deque<PendingCallback> m_callbacks;
    bool m_closedReported = false;
    bool m_connected = false;
};
