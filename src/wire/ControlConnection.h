#pragma once

#include "wire/MessageFramer.h"
#include "wire/ProtocolFailure.h"
#include "wire/SocketElements.h"
#include "wire/StreamLimits.h"
#include "wire/StreamSettle.h"
#include "wire/SyncedReply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

// One element of a console's socket array: the accepted connection of one student PC, its
// receive buffer and its tag. The element outlives its socket: when the connection ends the
// element is closed and waits to be reused by the next PC.
//
// Messages carry no terminator, so the element cuts them by structure first, time second (the
// protocol's MessageRules): a message ends where the next known "[Keyword]" begins; the tail is
// complete once the stream is quiet (StreamSettle) and the rules say it can be whole, otherwise
// it waits for the rest up to the grace time. Bytes are read in bounded slices and the buffer cap
// is checked as they come, before they are scanned.
class ControlConnection : public QObject {
    Q_OBJECT
public:
    // `rules`: the keywords of the protocol spoken on this socket and which tails wait for more.
    ControlConnection(int index, MessageRules rules, const StreamLimits& limits,
                      QObject* parent = nullptr);

    int index() const { return m_index; }
    ElementState state() const;
    QString peerIp() const { return m_peerIp; }
    quint16 peerPort() const { return m_peerPort; }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Takes over an accepted socket; the element becomes connected.
    void attach(QTcpSocket* socket);
    // Ends the connection from the console's side, dropping anything still buffered (a reply
    // left to the log-sync thread included).
    void close();
    void send(const QByteArray& bytes);
    // The reply to the score being answered, for the log-sync thread to write once the score is
    // on the disk; null when it cannot (nothing connected, or bytes wait before it).
    std::shared_ptr<SyncedReply> replyOnSync(const QByteArray& bytes);
    // Sends the reply to the score being answered, or what the log-sync thread left of it.
    void sendReply(const QByteArray& bytes);
    // The score being answered was not stored after all: its reply is dropped unsent.
    void discardReply();
    // While held, whole messages stay in the buffer (the cap still applies) and so does a quiet
    // tail or the end of the stream: the message before them is still being answered.
    void hold();
    // Hands on what waited, in order, at the next pass of the event loop.
    void release();
    bool isHeld() const { return m_held; }
    // Received bytes not yet handed on as a message.
    QByteArray pendingBytes() const { return m_framer.buffered(); }

signals:
    // A whole message, in arrival order.
    void messageReceived(ControlConnection* element, const QByteArray& message);
    // The peer closed; every message it sent before was delivered first.
    void peerClosed(ControlConnection* element);
    void socketFailed(ControlConnection* element, const QString& description);
    // The peer went past one of the connection's limits: more unframed bytes than the buffer
    // cap; more unsent than the output cap (it does not read: told once, after the handler that
    // wrote last has returned, and nothing more is written meanwhile); a message arriving for
    // longer than the message time (bytes trickled one by one).
    void overLimit(ControlConnection* element, const ProtocolFailure& failure);

private:
    void readArrival();
    void deliverComplete();
    void onQuiet(bool graceOver);
    void deliverRest();
    void resume();
    void onDisconnected();
    void deliverEnd();
    void onError(QAbstractSocket::SocketError error);
    // A message was handed on: the next one's time starts with the bytes still buffered.
    void messageTaken();
    void reportPiledUp();
    bool isOpen() const;
    // Sends now what the system takes, the rest through the socket; whether bytes wait in it.
    bool write(const QByteArray& bytes);

    const int m_index;
    const StreamLimits m_limits;
    QPointer<QTcpSocket> m_socket;
    MessageFramer m_framer;
    StreamSettle m_settle;
    QString m_peerIp;
    quint16 m_peerPort = 0;
    QString m_tag;
    bool m_held = false;
    // The peer closed while held: the end of the stream is handed on after the rest.
    bool m_endWaits = false;
    // Since the first byte of the message being received; invalid while nothing is buffered.
    QElapsedTimer m_messageSince;
    bool m_outputPiledUp = false;
    std::shared_ptr<SyncedReply> m_reply;
};
