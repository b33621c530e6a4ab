#pragma once

#include "wire/StreamLimits.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

// Tells a connection when its buffered tail has been quiet long enough to count as complete.
// The stream is quiet only when the settle time has passed since the last arrival and the socket
// holds nothing more: bytes that arrived while the event loop was busy are read first (the timer
// is restarted instead). A tail the owner judges not yet whole waits on (waitForGrace) until the
// grace time after the last arrival.
class StreamSettle : public QObject {
    Q_OBJECT
public:
    StreamSettle(const StreamLimits& limits, QObject* parent = nullptr);

    // The socket whose unread bytes hold the quiet back.
    void watch(QTcpSocket* socket) { m_socket = socket; }
    // Bytes arrived and a tail is buffered: quiet is measured from now.
    void arrived();
    // The owner's tail cannot be whole yet: quiet again no later than the grace time after the
    // last arrival.
    void waitForGrace();
    void stop();

    // Whether the socket holds bytes not read yet (in the socket's buffer or the system's).
    static bool holdsUnread(QTcpSocket* socket);

signals:
    // The stream has been quiet; `graceOver`: for the grace time, so any tail goes as it is.
    void quiet(bool graceOver);

private:
    void onTimeout();

    StreamLimits m_limits;
    QPointer<QTcpSocket> m_socket;
    QTimer m_timer;
    QElapsedTimer m_sinceArrival;
};
