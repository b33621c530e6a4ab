#pragma once

#include "server/ReturnScore.h"
#include "wire/ReturnFramer.h"

#include <QString>

#include <memory>
#include <optional>

class QSaveFile;
class ReturnLink;
class ReturnService;

// The return protocol spoken with one student PC on the file socket, apart from the socket:
// receives its returned files into the subject folder, its typing test score and its "files sent"
// notice, answering each step on its link.
//
// The exchange is lock-step, so each step knows what comes next, and a word that is complete for
// the step is answered at once: "SendFile" between files ("SendFileName" only follows its
// answer), the file name, "OpenFileToWrite" with or without its seat folder, every whole block
// and the word after it, and a block shorter than 1023 bytes (the last one, or one the network
// cut short: its rest is placed when it comes).
//
// Nothing is lost when a pause cuts a piece short after it was answered: bytes before
// "OpenFileToWrite" continue the name, text before the first block continues the seat folder (the
// file is created at the first block or "TheEnd"), and bytes after a short block, before the next
// word, are its rest (no second answer); so are bytes without a word after a score record. A file
// is written under a temporary name and appears under its own name only on "TheEnd", and only
// when every block is whole. A transfer whose bytes cannot be placed (a short block followed by
// another block, unknown bytes while a file is open) is refused. A refusal, a name that could
// leave the subject folder and every other message the console cannot handle are logged and end
// the connection.
//
// A score goes the way of the control channel's (ReturnScore): answered once it is on the disk,
// waiting unanswered while the database cannot store it. Nothing more is handled until it is
// settled, nor while a finished file is synced. A connection that ends meanwhile keeps its score,
// and the exchange still hears of it: a refusal is logged.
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

    // The exchange is over (refused, closed, or the PC said "EndProcess"): nothing more is
    // handled.
    bool isOver() const { return m_over; }
    // A file or a score is on its way to the disk: what arrives waits until it is there.
    bool isHeld() const { return m_syncing || m_score.isOnItsWay(); }
    // A score is on its way to the disk (the connection may have ended meanwhile).
    bool scoreOnItsWay() const { return m_score.isOnItsWay(); }
    qint64 buffered() const { return m_framer.buffered(); }
    QString ip() const { return m_ip; }

private:
    // Where the exchange stands with the file being returned.
    enum class Step {
        Idle,    // between files
        Offered, // "SendFile" answered: "SendFileName" comes next
        NameDue, // "SendFileName" answered: the file name comes next
        Named,   // the name answered: "OpenFileToWrite" comes next
        Open,    // "OpenFileToWrite" answered: blocks and "TheEnd" come next
    };
    // A message's word ("Word..." or "[Word]...") and the text after it (a view into the
    // message).
    struct Word {
        QByteArray keyword;
        QByteArrayView parameters;
    };
    static std::optional<Word> parse(QByteArrayView message);

    void drain();
    bool tailIsCompleteForStep() const;
    void handle(const ReturnFramer::Item& item);
    void handleMessage(const Word& word);
    bool setName(const QByteArray& bytes);
    bool setSeat(const QByteArray& parameters);
    void acceptOpen(QByteArrayView parameters);
    bool createFile();
    void writeBlock(const QByteArray& bytes);
    void writeBlockRest(const QByteArray& bytes);
    bool write(const QByteArray& bytes);
    void finishFile();
    void commitFile();
    // After a wait for the disk: what came meanwhile is handled.
    void resume();
    bool completeScore(const QByteArray& rest);
    void scoreSettled(const std::optional<QString>& refusal, const QByteArray& answer);
    void enterMode(const QByteArray& parameters);
    void markFilesSent();
    QString seatForRecord() const;
    bool tailWaits() const;

    void reply(const QByteArray& bytes);
    // A message that cannot be handled: logged, and the connection is ended.
    void fail(const QString& reason);
    void log(const QString& reason) const;
    void discardFile();

    ReturnService& m_service;
    ReturnLink& m_link;
    QString m_ip;
    ReturnFramer m_framer;
    Step m_step = Step::Idle;
    QString m_fileName;
    // The name as sent: its rest may still come (a character cut in two included).
    QByteArray m_nameBytes;
    // What followed "OpenFileToWrite" (",seat"): its rest may still come before the first block.
    QByteArray m_openParameters;
    QString m_subFolder;
    QString m_folder;
    // Created at the first block or "TheEnd", once the seat folder is whole.
    std::unique_ptr<QSaveFile> m_file;
    // Room left in the last block when it came out short; its rest may still come.
    qsizetype m_blockRoom = 0;
    ReturnScore m_score;
    // The finished file is being synced: nothing more is handled until it is.
    bool m_syncing = false;
    bool m_draining = false;
    bool m_over = false;
};
