/*
 * Runs the console's file port. The listener accepts connections, the pool admits each by peer IP
 * to an element index, and the return service takes over the socket as a session. Each session's
 * failed and closed signals are bound to its element: a failure logs a line, frees the element and
 * calls keepListening(), and a close just frees the element. m_started, set by listen() and
 * cleared by stop(), decides whether keepListening() may listen again.
 */
#include "server/FileTransferServer.h"

#include "server/ListenFailure.h"
#include "server/ListenNotice.h"
#include "server/ReturnService.h"
#include "wire/TransferProtocol.h"

#include <QTcpSocket>

namespace {
// Set on the listener before any listen() so it holds for the first listen and every later one.
constexpr int kBacklog = 1024;
}

FileTransferServer::FileTransferServer(ErrorLog log, ConnectionCap cap, ReturnService& returns,
                                       QObject* parent)
    : QObject(parent), m_log(std::move(log)), m_returns(returns), m_elements(std::move(cap)) {
    m_listener.setListenBacklogSize(kBacklog);
    connect(&m_listener, &QTcpServer::newConnection, this, &FileTransferServer::acceptPending);
}

FileTransferServer::~FileTransferServer() {
    closeAll();
}

std::optional<QString> FileTransferServer::listen(const QHostAddress& address, quint16 port) {
    m_address = address;
    m_wantedPort = port;
    // Set before the attempt, so keepListening() also retries after a failed first listen.
    m_started = true;
    const QString key = QStringLiteral("ports/files");
    if (!m_listener.listen(address, port))
        return ListenFailure::text(port, key, m_listener.serverError(), m_listener.errorString());
    // An ephemeral port stays the same when the listener has to listen again.
    m_port = m_listener.serverPort();
    ListenNotice::print(key, m_port);
    return std::nullopt;
}

// If listen(…, 0) once got port 50000, a later listen reuses 50000, not 0.
void FileTransferServer::keepListening() {
    // Also retried when the first listen failed, so freeing the port is enough.
    if (m_started && !m_listener.isListening() &&
        m_listener.listen(m_address, m_port != 0 ? m_port : m_wantedPort))
        m_port = m_listener.serverPort();
}

ElementState FileTransferServer::state(int index) const {
    const ReturnSession* session = sessionOn(index);
    if (!session)
        return ElementState::Closed;
    return session->isConnected() ? ElementState::Connected : ElementState::Error;
}

void FileTransferServer::stop() {
    m_started = false;
    closeAll();
    m_listener.close();
}

void FileTransferServer::closeAll() {
    // Element 0 is the listener, so closing starts at 1.
    for (int index = 1; index <= m_elements.highest(); ++index)
        closeElement(index);
}

void FileTransferServer::acceptPending() {
    // Drains every queued connection in one call, since newConnection may stand for several.
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        const std::optional<int> index = m_elements.admit(transfer::peerIp(socket->peerAddress()));
        // No free element within the caps: the socket is cut and deleted without reaching the
        // return service.
        if (!index) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ReturnSession* session = m_returns.accept(socket);
        if (!session->isConnected()) {
            // It ended already, inside the service (it deletes itself): its element is free.
            m_elements.release(*index);
            continue;
        }
        m_elements.place(*index, session);
        // Connected ahead of the session's own handling, so an error is logged before it ends.
        connect(session, &ReturnSession::failed, this,
                [this, index = *index](const QString& error) { onError(index, error); });
        connect(session, &ReturnSession::closed, this,
                [this, index = *index] { closeElement(index); });
    }
}

void FileTransferServer::closeElement(int index) {
    ReturnSession* session = sessionOn(index);
    // release() fails for an element that is already free, so a repeated close, such as the
    // session's closed signal after abort(), does nothing. The session is read first because
    // sessionOn() returns nullptr once the element is free.
    if (!m_elements.release(index) || !session)
        return;
    // Detached before abort() so the session's own closed signal cannot call back in.
    session->disconnect(this);
    session->abort();
}

void FileTransferServer::onError(int index, const QString& description) {
    const ReturnSession* session = sessionOn(index);
    // The IP is read before closeElement(), which frees the element and makes sessionOn() return
    // nullptr.
    const QString ip = session ? session->ip() : QString();
    closeElement(index);
    keepListening();
    m_log.writeFromPeer(ip, QStringLiteral("Wsk2_Error_Error"), description, QStringLiteral("0"),
                        QStringLiteral("無"));
}

ReturnSession* FileTransferServer::sessionOn(int index) const {
    return m_elements.isOpen(index) ? m_elements.at(index) : nullptr;
}
