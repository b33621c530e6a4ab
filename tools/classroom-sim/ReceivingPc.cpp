/*
 * Gives one simulated PC a listening socket and hands each accepted connection to a
 * DispatchReceiver of its own. Every file stored is counted and passed on.
 */
#include "ReceivingPc.h"

#include <QDir>
#include <QTcpSocket>

ReceivingPc::ReceivingPc(const QHostAddress& address, const QString& receiveDir,
                         const TextCodec& codec, DispatchReceiver::Options options, QObject* parent)
    : QObject(parent), m_address(address), m_codec(codec), m_options(std::move(options)) {
    m_options.folder = QDir(receiveDir).filePath(address.toString());
    connect(&m_server, &QTcpServer::newConnection, this, &ReceivingPc::acceptPending);
}

bool ReceivingPc::listen(quint16 port, QString* error) {
    if (m_server.listen(m_address, port))
        return true;
    *error = QStringLiteral("cannot listen on %1:%2: %3")
                 .arg(m_address.toString())
                 .arg(port)
                 .arg(m_server.errorString());
    return false;
}

void ReceivingPc::acceptPending() {
    // One newConnection signal can stand for several queued connections, so the loop drains them
    // all.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parented to this PC, so the receivers are freed along with it.
        auto* receiver = new DispatchReceiver(socket, m_codec, m_options, this);
        connect(receiver, &DispatchReceiver::fileStored, this,
                [this](const QString& path, qint64 bytes, double ms) {
                    // Counted before the signal goes out, so a listener that reads filesReceived()
                    // already sees this file.
                    ++m_filesReceived;
                    emit fileStored(path, bytes, ms);
                });
        connect(receiver, &DispatchReceiver::failed, this, &ReceivingPc::failed);
    }
}
