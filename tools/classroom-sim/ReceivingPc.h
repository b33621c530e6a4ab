#pragma once

#include "DispatchReceiver.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class TextCodec;

// The receiving side of one simulated PC: listens on the PC's own loopback address at the
// student port, as the typing client does, and stores what the console dispatches into
// <receive folder>/<PC address>/<file name>.
class ReceivingPc : public QObject {
    Q_OBJECT
public:
    ReceivingPc(const QHostAddress& address, const QString& receiveDir, const TextCodec& codec,
                DispatchReceiver::Options options, QObject* parent = nullptr);

    // Listens at `port` (0: any free port); false with the reason when it cannot.
    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_address; }
    QString folder() const { return m_options.folder; }
    int filesReceived() const { return m_filesReceived; }

signals:
    void fileStored(const QString& path, qint64 bytes, double milliseconds);
    void failed(const QString& reason);

private:
    void acceptPending();

    QHostAddress m_address;
    const TextCodec& m_codec;
    DispatchReceiver::Options m_options;
    QTcpServer m_server;
    int m_filesReceived = 0;
};
