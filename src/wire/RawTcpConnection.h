#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

class QSocketNotifier;
class QTcpSocket;

// A connected TCP stream read and written with plain system calls on its descriptor, for the
// lock-step file exchanges. A QTcpSocket asks the system how many bytes wait (FIONREAD) before
// every read and copies them through a buffer of its own, and its buffered write registers and
// removes a write notification per message; at one message per turn of the event loop that is a
// large share of an exchange's cost. Takes the connection over from a connected QTcpSocket, which
// is left unconnected. Lives on the thread that creates it; the descriptor is closed with it.
class RawTcpConnection : public QObject {
    Q_OBJECT
public:
    // Null when `socket` is not connected, holds unread or unsent bytes, or its descriptor cannot
    // be taken over (then the socket is untouched). The caller disconnects its own handlers from
    // the socket first: the socket reports its close.
    static RawTcpConnection* takeOver(QTcpSocket& socket, QObject* parent = nullptr);
    ~RawTcpConnection() override;
    RawTcpConnection(const RawTcpConnection&) = delete;
    RawTcpConnection& operator=(const RawTcpConnection&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    // The connection's descriptor (-1 once closed), for a reply written from another thread
    // (SyncedReply) while nothing waits to go out here.
    int descriptor() const { return m_descriptor; }
    // Whether bytes wait in the system that were not read yet (they came while the event loop
    // was busy); readNow() reads them.
    bool holdsUnread() const;
    void readNow() { onReadable(); }
    // Sends in order: what the system does not take at once goes out when the stream can take
    // it. Nothing after close.
    void send(QByteArrayView bytes);
    // Bytes sent that the stream has not taken yet (a peer that does not read its answers).
    qint64 unsent() const { return m_pending.size(); }
    // Closes the stream once what was sent has gone out (at once when nothing waits).
    void close();
    // Closes the stream now; what waits to go out is dropped.
    void abort();

signals:
    // Bytes from the peer, in order.
    void received(const QByteArray& bytes);
    // The stream is closed: by the peer (`error` empty; a reset counts as the peer's close, as
    // with QTcpSocket) or by a failure (`error` says which). Not emitted for close() or abort().
    void closed(const QString& error);

private:
    explicit RawTcpConnection(int descriptor, QObject* parent);
    void onReadable();
    void onWritable();
    void writePending();
    void shut(const QString& error, bool report);

    int m_descriptor;
    QSocketNotifier* m_readable;
    QSocketNotifier* m_writable;
    QByteArray m_pending;
    bool m_closing = false;
};
