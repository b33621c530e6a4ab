#pragma once

#include "ReturnFramer.h"

#include <QString>

#include <memory>

class QSaveFile;
class ReturnLink;
class ReturnService;

// The return protocol spoken with one student PC on the file socket, apart from the socket:
// receives its returned files into the subject folder, its typing test score and its "files sent"
// notice, answering each step on its link.
//
// A file is written under a temporary name and appears under its own name only on "TheEnd", and
// only when every block is whole: a block cut short by a pause is provisional, and bytes that
// follow it before the next word are its rest (no second answer). A transfer whose bytes cannot
// be placed (a short block followed by another block, unknown bytes while a file is open) is
// refused. A refusal, a name that could leave the subject folder and every other message the
// console cannot handle are logged and end the connection.
class ReturnExchange {
public:
    ReturnExchange(ReturnService& service, ReturnLink& link, QString ip);
    ~ReturnExchange();
    ReturnExchange(const ReturnExchange&) = delete;
    ReturnExchange& operator=(const ReturnExchange&) = delete;

    // Bytes from the PC: whatever they complete is handled at once. Past the buffer cap the
    // connection is refused before the bytes are scanned.
    void received(const QByteArray& bytes);
    // The stream has been quiet. Returns true when the tail cannot be whole yet and waits for
    // more (until `graceOver`); otherwise the tail has been handled as it is.
    bool quiet(bool graceOver);
    // The PC's connection is gone: an unfinished file is dropped.
    void closed();

    // The exchange is over (refused, or the PC said "EndProcess"): nothing more is handled.
    bool isOver() const { return m_over; }
    qint64 buffered() const { return m_framer.buffered(); }
    QString ip() const { return m_ip; }

private:
    void drain();
    void handle(const ReturnFramer::Item& item);
    void handleMessage(const QByteArray& message);
    void handleName(const QByteArray& raw);
    void openFile(const QByteArray& parameters);
    void writeBlock(const QByteArray& bytes);
    void writeBlockRest(const QByteArray& bytes);
    bool write(const QByteArray& bytes);
    void finishFile();
    void fileScore(const QByteArray& parameters);
    void enterMode(const QByteArray& parameters);
    void markFilesSent();
    QString seatForRecord() const;
    bool tailWaits() const;

    void reply(const QByteArray& bytes);
    // A message that cannot be handled: logged, and the connection is ended.
    void fail(const QString& reason);
    void discardFile();

    ReturnService& m_service;
    ReturnLink& m_link;
    QString m_ip;
    ReturnFramer m_framer;
    // 0 idle, 1 file name awaited, 2 name received, 3 file open.
    int m_step = 0;
    QString m_fileName;
    // The name as sent: its rest may still come (a character cut in two included).
    QByteArray m_nameBytes;
    QString m_subFolder;
    QString m_folder;
    std::unique_ptr<QSaveFile> m_file;
    // Room left in the last block when it came out short; its rest may still come.
    qsizetype m_blockRoom = 0;
    bool m_over = false;
};
