#include "server/FileTransferServer.h"

#include "server/ReturnService.h"
#include "wire/TransferProtocol.h"

#include <QTcpSocket>

namespace {
constexpr int kBacklog = 1024;
}

FileTransferServer::FileTransferServer(ErrorLog log, ConnectionCap cap, ReturnService& returns,
                                       QObject* parent)
    : QObject(parent), m_log(std::move(log)), m_cap(std::move(cap)), m_returns(returns) {
    m_listener.setListenBacklogSize(kBacklog);
    connect(&m_listener, &QTcpServer::newConnection, this, &FileTransferServer::acceptPending);
}

FileTransferServer::~FileTransferServer() {
    closeAll();
}

bool FileTransferServer::listen(const QHostAddress& address, quint16 port,
                                QAbstractSocket::SocketError* error, QString* errorString) {
    m_address = address;
    m_wantedPort = port;
    m_started = true;
    if (!m_listener.listen(address, port)) {
        *error = m_listener.serverError();
        *errorString = m_listener.errorString();
        return false;
    }
    // An ephemeral port stays the same when the listener has to listen again.
    m_port = m_listener.serverPort();
    return true;
}

void FileTransferServer::keepListening() {
    // Also retried when the first listen failed, so freeing the port is enough.
    if (m_started && !m_listener.isListening() &&
        m_listener.listen(m_address, m_port != 0 ? m_port : m_wantedPort))
        m_port = m_listener.serverPort();
}

int FileTransferServer::connectedCount() const {
    int count = 0;
    for (int index = 1; index < m_elements.size(); ++index)
        count += state(index) == ElementState::Connected ? 1 : 0;
    return count;
}

ElementState FileTransferServer::state(int index) const {
    if (index <= 0 || index >= m_elements.size() || !m_elements[index])
        return ElementState::Closed;
    return m_elements[index]->isConnected() ? ElementState::Connected : ElementState::Error;
}

void FileTransferServer::stop() {
    m_started = false;
    closeAll();
    m_listener.close();
}

void FileTransferServer::closeAll() {
    for (int index = 1; index < m_elements.size(); ++index)
        closeElement(index);
}

void FileTransferServer::acceptPending() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        const QString ip = transfer::peerIp(socket->peerAddress());
        int fromAddress = 0;
        int open = 0;
        for (const QPointer<ReturnSession>& element : std::as_const(m_elements)) {
            if (element) {
                ++open;
                fromAddress += element->ip() == ip ? 1 : 0;
            }
        }
        if (!m_cap.admit(ip, fromAddress, open)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const int index = SocketElements::nextIndex(static_cast<int>(m_elements.size()) - 1,
                                                    [this](int i) { return !m_elements[i]; });
        if (index == m_elements.size())
            m_elements.append(nullptr);
        ReturnSession* session = m_returns.accept(socket);
        // A session that ended at once (its connection gone before it started) frees its
        // element by itself, queued.
        m_elements[index] = session;
        // Connected ahead of the session's own handling, so an error is logged before it ends.
        connect(session, &ReturnSession::failed, this,
                [this, index](const QString& error) { onError(index, error); });
        connect(session, &ReturnSession::closed, this, [this, index] { closeElement(index); });
    }
}

void FileTransferServer::closeElement(int index) {
    ReturnSession* session = m_elements[index];
    if (!session)
        return;
    m_elements[index] = nullptr;
    session->disconnect(this);
    session->abort();
}

void FileTransferServer::onError(int index, const QString& description) {
    const QString ip = m_elements[index] ? m_elements[index]->ip() : QString();
    closeElement(index);
    keepListening();
    m_log.writeFromPeer(ip, QStringLiteral("Wsk2_Error_Error"), description, QStringLiteral("0"),
                        QStringLiteral("無"));
}
