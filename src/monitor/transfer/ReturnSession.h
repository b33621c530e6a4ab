#pragma once

#include "ReturnFramer.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <memory>

class QSaveFile;
class QTcpSocket;
class ReturnService;

// One student PC's connection to the file socket: receives its returned files into the subject
// folder, its typing test score and its "files sent" notice, answering each step.
//
// A file is written under a temporary name and appears under its own name only on "TheEnd", so
// a connection that drops mid-file leaves no partial file behind. A file or folder name that
// could leave the subject folder is refused: the refusal is logged and the connection closed,
// as for every message the console cannot handle.
class ReturnSession : public QObject {
    Q_OBJECT
public:
    ReturnSession(QTcpSocket* socket, ReturnService& service, QObject* parent = nullptr);
    ~ReturnSession() override;

    void start();
    QString ip() const { return m_ip; }

signals:
    // The connection is gone; the session deletes itself afterwards.
    void closed();

private:
    void onReadyRead();
    void onSettled();
    void drain();
    void handle(const ReturnFramer::Item& item);
    void handleMessage(const QByteArray& message);
    void handleName(const QByteArray& raw);
    void openFile(const QByteArray& parameters);
    void writeBlock(const QByteArray& bytes);
    void finishFile();
    void fileScore(const QByteArray& parameters);
    void enterMode(const QByteArray& parameters);
    void markFilesSent();
    QString seatForRecord() const;

    void reply(const QByteArray& bytes);
    // A message that cannot be handled: logged, and the connection is closed.
    void fail(const QString& reason);
    void discardFile();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);

    ReturnService& m_service;
    QTcpSocket* m_socket;
    QString m_ip;
    ReturnFramer m_framer;
    QTimer m_settleTimer;
    // 0 idle, 1 file name awaited, 2 name received, 3 file open.
    int m_step = 0;
    QString m_fileName;
    QString m_subFolder;
    QString m_folder;
    std::unique_ptr<QSaveFile> m_file;
    bool m_closing = false;
    bool m_closed = false;
};
