#pragma once

#include "server/ConnectionPool.h"
#include "server/ReturnSession.h"
#include "store/ErrorLog.h"
#include "wire/ConnectionCap.h"
#include "wire/SocketElements.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <optional>

class ReturnService;

// The file socket of the monitoring console: student PCs connect here to return their result
// files and test scores. Element 0 is the listener; accepted connections fill elements 1, 2, ...
// in the same reuse order as the control socket. Each accepted connection is handed to the
// return service, whose session speaks the return protocol on it and owns it from then on; this
// array keeps track of the sessions and handles their connection errors. A connection over the
// caps is closed at once. Lives on the event loop's thread.
class FileTransferServer : public QObject {
    Q_OBJECT
public:
    FileTransferServer(ErrorLog log, ConnectionCap cap, ReturnService& returns,
                       QObject* parent = nullptr);
    ~FileTransferServer() override;

    // Listens on `port` (0: any free port) and announces it; when it cannot, the teacher's
    // explanation of why and how to fix it.
    [[nodiscard]] std::optional<QString> listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return m_listener.isListening(); }
    quint16 port() const { return m_port; }
    // Listens again when the listener stopped; called by the console's housekeeping.
    void keepListening();

    int connectedCount() const { return m_elements.connectedCount(); }
    ElementState state(int index) const;
    void closeAll();
    // Closes every connection and stops listening until the next listen.
    void stop();

private:
    void acceptPending();
    // Frees the element; a connection still open is cut (its session then ends itself).
    void closeElement(int index);
    void onError(int index, const QString& description);
    // The session on an open element; nullptr for a free one.
    ReturnSession* sessionOn(int index) const;

    ErrorLog m_log;
    ReturnService& m_returns;
    QTcpServer m_listener;
    QHostAddress m_address;
    quint16 m_wantedPort = 0;
    quint16 m_port = 0;
    bool m_started = false;
    // The sessions are the return service's; an element is freed when its session closes.
    ConnectionPool<ReturnSession> m_elements;
};
