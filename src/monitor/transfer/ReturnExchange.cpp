/*
 * Carries out one student PC's return connection. Incoming bytes fill a framer, which yields
 * messages, file blocks and block rests. Messages are parsed by protocol word and dispatched to
 * handlers for file names, opening, block writing, finishing, score filing, registration and
 * status, and each handler answers through the link. m_step follows a file transfer: 0 idle, 1
 * name awaited, 2 name known, 3 file open. Any failure logs under the peer's IP, discards a partly
 * written file, marks the exchange over and ends the link; once over, nothing more is handled.
 */
#include "ReturnExchange.h"

#include "ReturnHost.h"
#include "ReturnLink.h"
#include "ReturnNames.h"
#include "ReturnService.h"
#include "TransferProtocol.h"

#include "monitor/ControlMessage.h"
#include "shell/AppContext.h"
#include "store/SqlError.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QSaveFile>

namespace {
const QString kDataArrivalModule = QStringLiteral("Wsk2_DataArrival_Err");

struct Message {
    QByteArray keyword;
    QByteArray parameters;
};

// The word a message starts with ("Word..." or "[Word]..."), letter case ignored.
std::optional<Message> parse(const QByteArray& message) {
    // The first keyword in returnKeywords() whose letters start the body wins, so that list's
    // order decides between words that share a prefix. The returned keyword is the list's own
    // spelling, so later == checks ignore the message's letter case. Example: "[sendfile]x" yields
    // the SendFile keyword with parameters "x".
    const bool bracketed = message.startsWith('[');
    const QByteArray body = bracketed ? message.mid(1) : message;
    for (const QByteArray& keyword : transfer::returnKeywords()) {
        if (body.size() < keyword.size() ||
            qstrnicmp(body.constData(), keyword.constData(), keyword.size()) != 0)
            continue;
        QByteArray rest = body.mid(keyword.size());
        if (bracketed && rest.startsWith(']'))
            rest.remove(0, 1);
        return Message{keyword, rest};
    }
    return std::nullopt;
}

// The parameter text after the word: leading blanks and one list separator dropped.
QByteArray parameterList(QByteArray rest) {
    // Example: "  |a|b" becomes "a|b"; only the first separator is dropped.
    while (rest.startsWith(' '))
        rest.remove(0, 1);
    if (rest.startsWith('|') || rest.startsWith(','))
        rest.remove(0, 1);
    return rest;
}

// A student-sent text made fit for one log line.
QString shown(const QString& text) {
    // Longer texts are cut to 80 characters plus an ellipsis.
    return text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
}
} // namespace

ReturnExchange::ReturnExchange(ReturnService& service, ReturnLink& link, QString ip)
    : m_service(service), m_link(link), m_ip(std::move(ip)) {}

// A connection that goes away mid-transfer cancels the open save file.
ReturnExchange::~ReturnExchange() {
    discardFile();
}

void ReturnExchange::received(const QByteArray& bytes) {
    if (m_over)
        return;
    m_framer.append(bytes);
    // The cap counts everything buffered, including the bytes just appended; exceeding it fails
    // the whole exchange before anything is handled.
    if (m_framer.buffered() > m_service.context().settings.bufferCap) {
        fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的資料超過緩衝上限"));
        return;
    }
    drain();
}

// Called when the peer pauses. Returns true when the caller should keep waiting because the text
// tail may still be completed. Otherwise every item the framer can settle is handled, and false is
// returned.
bool ReturnExchange::quiet(bool graceOver) {
    drain();
    if (m_over)
        return false;
    if (!graceOver && tailWaits())
        return true;
    while (!m_over) {
        const std::optional<ReturnFramer::Item> item = m_framer.takeSettled();
        if (!item)
            break;
        handle(*item);
        // Handling can switch the framer's mode, which may make further buffered bytes ready.
        drain();
    }
    return false;
}

void ReturnExchange::closed() {
    m_over = true;
    discardFile();
}

void ReturnExchange::drain() {
    while (!m_over) {
        const std::optional<ReturnFramer::Item> item = m_framer.takeReady();
        if (!item)
            return;
        handle(*item);
    }
}

bool ReturnExchange::tailWaits() const {
    // Only a text tail may wait; in block mode, or while a block rest is due, the bytes already
    // decide what they are.
    if (m_framer.mode() != ReturnFramer::Mode::Text || m_framer.inBlockRest())
        return false;
    if (m_framer.tailIsPartialWord())
        return true;
    if (m_framer.buffered() > ControlMessage::kLongestWaitingTail)
        return false;
    const std::optional<Message> message = parse(m_framer.pending());
    if (!message)
        return false;
    // An open-file command waits only while it ends right after the comma that announces a
    // subfolder name.
    if (message->keyword == transfer::kOpenFileToWrite)
        return message->parameters == ",";
    const QString parameters = m_service.codec().decode(parameterList(message->parameters));
    // Example: a score line split into 3 fields on '|' waits as long as
    // ScoreFiling::returnedTestFields() is more than 3.
    if (message->keyword == transfer::kScoreSendFromClient)
        return parameters.split(QLatin1Char('|')).size() < ScoreFiling::returnedTestFields();
    if (message->keyword == transfer::kEnterMode)
        return parameters.split(QLatin1Char(',')).size() <
               ControlMessage::fieldsRead(ControlCommand::EnterMode);
    return false;
}

void ReturnExchange::handle(const ReturnFramer::Item& item) {
    switch (item.kind) {
    case ReturnFramer::Item::Kind::Block:
        writeBlock(item.bytes);
        return;
    case ReturnFramer::Item::Kind::BlockRest:
        writeBlockRest(item.bytes);
        return;
    case ReturnFramer::Item::Kind::Message:
        break;
    }
    // While awaiting a name (step 1), only a bare protocol word counts as a message. A name that
    // starts with a protocol word but has more after it is taken as the name.
    if (m_step == 1) {
        // While a name is awaited only a whole protocol word is a message.
        const std::optional<Message> message = parse(item.bytes);
        if (!message || !message->parameters.isEmpty()) {
            handleName(item.bytes);
            return;
        }
    }
    handleMessage(item.bytes);
}

void ReturnExchange::handleMessage(const QByteArray& text) {
    const std::optional<Message> message = parse(text);
    // bare: a known word followed by nothing but blanks. takesParameters: a word that may carry
    // parameters. Text that is neither is unknown or a word with stray text after it.
    const bool bare = message && message->parameters.trimmed().isEmpty();
    const bool takesParameters = message && transfer::takesParameters(message->keyword);
    if (!bare && !takesParameters) {
        if (m_step == 2) {
            // The name's rest, when a pause cut it: the PC sent it before "OpenFileToWrite".
            handleName(text);
        } else if (m_step == 3) {
            fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送檔案 ") +
                 shown(m_fileName) + QStringLiteral(" 時送來無法歸屬的資料：") +
                 shown(m_service.codec().decode(text)));
        }
        return; // anything else is not a message of this socket: ignored
    }
    const QByteArray& word = message->keyword;
    // An open-file command counts only after a name has been accepted (step 2).
    if (word == transfer::kOpenFileToWrite) {
        if (m_step == 2)
            openFile(message->parameters);
    } else if (word == transfer::kScoreSendFromClient) {
        fileScore(parameterList(message->parameters));
    } else if (word == transfer::kEnterMode) {
        enterMode(parameterList(message->parameters));
    } else if (word == transfer::kSendFile) {
        // SendFile starts over: any open file is cancelled and the framer returns to text.
        discardFile();
        m_step = 0;
        m_framer.setMode(ReturnFramer::Mode::Text);
        reply(transfer::kAcceptFile);
    } else if (word == transfer::kSendFileName) {
        discardFile();
        // Step 1 with the framer in Name mode makes the next item the file name.
        m_step = 1;
        m_fileName.clear();
        m_framer.setMode(ReturnFramer::Mode::Name);
        reply(transfer::kAcceptFileName);
    } else if (word == transfer::kCommandTake) {
        if (m_step != 3)
            return;
        // A positive m_blockRoom means the last block was short and its rest has not fully
        // arrived. Example: a block 10 bytes short whose rest brought 4 bytes leaves 6, so the
        // next block is refused.
        if (m_blockRoom > 0) {
            fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送檔案 ") +
                 shown(m_fileName) +
                 QStringLiteral(" 時，不足 %1 位元組的區塊之後又開始下一個區塊，檔案不完整")
                     .arg(transfer::kBlockSize));
            return;
        }
        // Block mode makes the framer hand over the next bytes as a raw block.
        m_framer.setMode(ReturnFramer::Mode::Block);
        reply(transfer::kGetCommandTake);
    } else if (word == transfer::kTheEnd) {
        if (m_step == 3)
            finishFile();
    } else if (word == transfer::kClientReadyToSendScoreFile) {
        // Without a request for returned files the PC gets no reply at all.
        if (m_service.host().returnFilesRequested())
            reply(transfer::kWaiting);
    } else if (word == transfer::kFileSendedSucess) {
        markFilesSent();
    } else if (word == transfer::kEndProcess) {
        // A clean end: the link closes without a log entry.
        m_over = true;
        m_link.end();
    }
    // "Can_I_Sending_Now?" needs nothing.
}

void ReturnExchange::handleName(const QByteArray& raw) {
    const bool rest = m_step == 2;
    // In step 2 the new bytes continue the stored name bytes and are decoded together, so a
    // multibyte character split by a pause decodes whole.
    const QString name = m_service.codec().decode(rest ? m_nameBytes + raw : raw);
    QString why;
    if (!transfer::isSafeReturnName(name, &why)) {
        fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的檔案名稱不安全（") +
             why + QStringLiteral("）：") + shown(name));
        return;
    }
    // The name is stored only after it passes the check; a rejected part fails the exchange.
    m_nameBytes = rest ? m_nameBytes + raw : raw;
    m_fileName = name;
    m_step = 2;
    m_framer.setMode(ReturnFramer::Mode::Text);
    // Only the first part of a name is acknowledged.
    if (!rest)
        reply(transfer::kGetFileName);
}

void ReturnExchange::openFile(const QByteArray& parameters) {
    QString subFolder;
    // Empty parameters mean no subfolder. Otherwise they must be a comma followed by the subfolder
    // name, which is checked like a file name. Example: ",12" gives subfolder "12".
    if (!parameters.isEmpty()) {
        if (!parameters.startsWith(',')) {
            fail(QStringLiteral("學生電腦 IP=") + m_ip +
                 QStringLiteral(" 傳送的開檔指令無法辨識：") +
                 shown(m_service.codec().decode(parameters)));
            return;
        }
        subFolder = m_service.codec().decode(parameters.mid(1));
        QString why;
        if (!transfer::isSafeReturnName(subFolder, &why)) {
            fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的目錄名稱不安全（") +
                 why + QStringLiteral("）：") + shown(subFolder));
            return;
        }
    }
    const QString folder = transfer::returnFolder(m_service.subjectFolder(), subFolder);
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("無法建立目錄：") + QDir::toNativeSeparators(folder));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a cancelled
    // transfer leaves any earlier file untouched.
    auto file = std::make_unique<QSaveFile>(QDir(folder).filePath(m_fileName));
    if (!file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(file->fileName()) +
             QStringLiteral("：") + file->errorString());
        return;
    }
    // State changes only after the file opened; on failure the exchange ends in step 2.
    m_file = std::move(file);
    m_subFolder = subFolder;
    m_folder = folder;
    m_blockRoom = 0;
    m_step = 3;
    reply(transfer::kReadyToAccept);
}

void ReturnExchange::writeBlock(const QByteArray& bytes) {
    if (m_step != 3 || !m_file || !write(bytes))
        return;
    // Example: a block 24 bytes short of kBlockSize sets m_blockRoom to 24, and the framer is told
    // to expect those 24 bytes as a rest.
    m_blockRoom = transfer::kBlockSize - bytes.size();
    if (m_blockRoom > 0)
        m_framer.expectBlockRest(m_blockRoom);
    // Every block is acknowledged, whether full or short.
    reply(transfer::kGetBinaryData);
}

void ReturnExchange::writeBlockRest(const QByteArray& bytes) {
    if (m_step != 3 || !m_file)
        return;
    // A rest that holds a word of the exchange cannot be told from a word sent too early.
    const QByteArray lower = bytes.toLower();
    // Both sides are lowered, so the words are found in any letter case.
    if (lower.contains(transfer::kCommandTake.toLower()) ||
        lower.contains(transfer::kTheEnd.toLower())) {
        fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送檔案 ") +
             shown(m_fileName) + QStringLiteral(" 時，區塊的其餘部分無法與下一個指令分辨"));
        return;
    }
    if (write(bytes))
        m_blockRoom -= bytes.size();
}

bool ReturnExchange::write(const QByteArray& bytes) {
    // A short write counts as a failure; write calls fail itself, so callers only return.
    if (m_file->write(bytes) == bytes.size())
        return true;
    fail(QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(m_file->fileName()) +
         QStringLiteral("：") + m_file->errorString());
    return false;
}

void ReturnExchange::finishFile() {
    // The path is read before the file is reset; commit moves the temporary file onto it.
    const QString path = m_file->fileName();
    if (!m_file->commit()) {
        const QString error = m_file->errorString();
        // Resetting first leaves fail's discardFile nothing to cancel.
        m_file.reset();
        fail(QStringLiteral("無法完成檔案：") + QDir::toNativeSeparators(path) +
             QStringLiteral("：") + error);
        return;
    }
    m_file.reset();
    m_step = 0;
    m_blockRoom = 0;
    // The landing is recorded before the TheEnd echo and the fileReceived signal.
    m_service.overwrites().fileLanded(m_folder, seatForRecord(), m_fileName, m_ip);
    reply(transfer::kTheEnd);
    emit m_service.fileReceived(m_ip, path);
}

QString ReturnExchange::seatForRecord() const {
    // A subfolder name, when given, is the seat. Otherwise the PC's TestNum is used, and a
    // database error yields an empty seat instead of failing a file already saved.
    if (!m_subFolder.isEmpty())
        return m_subFolder;
    try {
        return m_service.pcTable().testNumOf(m_ip);
    } catch (const SqlError&) {
        return QString();
    }
}

void ReturnExchange::fileScore(const QByteArray& parameters) {
    try {
        const QStringList fields =
            ControlMessage::split(m_service.codec().decode(parameters), QLatin1Char('|'), 0,
                                  m_service.context().settings.fieldCap,
                                  QString::fromLatin1(transfer::kScoreSendFromClient));
        const ScoreFiling::Record record = m_service.scores().checkReturnedTest(m_ip, fields);
        // store returns one optional failure per record; here a single record is passed, so
        // first() is its result.
        if (const std::optional<ProtocolFailure> failure =
                m_service.scores().store({record}).first()) {
            fail(failure->reason);
            return;
        }
    } catch (const ProtocolFailure& failure) {
        fail(failure.reason);
        return;
    }
    // Tables are announced as changed only after the score was stored. The reply invites returned
    // files when the host requested them; otherwise it closes the sending.
    emit m_service.tablesChanged();
    reply(m_service.host().returnFilesRequested() ? transfer::kScoreDataReceive
                                                  : transfer::kCloseSending);
}

void ReturnExchange::enterMode(const QByteArray& parameters) {
    QString error;
    try {
        const QStringList fields = ControlMessage::split(
            m_service.codec().decode(parameters), QLatin1Char(','), 0,
            m_service.context().settings.fieldCap, QString::fromLatin1(transfer::kEnterMode));
        // registerStudent fills error when it refuses the registration.
        if (!m_service.host().registerStudent(fields, m_ip, &error)) {
            fail(error);
            return;
        }
    } catch (const ProtocolFailure& failure) {
        fail(failure.reason);
        return;
    }
    reply(transfer::kEnterSeccess);
}

void ReturnExchange::markFilesSent() {
    try {
        // A database error while marking files as returned ends the exchange like any protocol
        // failure.
        m_service.pcTable().setFilesReturned(m_ip);
    } catch (const SqlError& error) {
        fail(error.text());
        return;
    }
    emit m_service.tablesChanged();
}

void ReturnExchange::reply(const QByteArray& bytes) {
    m_link.reply(bytes);
}

void ReturnExchange::fail(const QString& reason) {
    m_service.log().writeFromPeer(m_ip, kDataArrivalModule, reason, QStringLiteral("0"),
                                  QStringLiteral("無"));
    // The file is cancelled and the framer cleared before the link ends, so no buffered bytes are
    // handled after a failure.
    discardFile();
    m_over = true;
    m_framer.clear();
    m_link.end();
}

void ReturnExchange::discardFile() {
    if (m_file) {
        // cancelWriting drops the temporary file, so the target path keeps its earlier contents.
        m_file->cancelWriting();
        m_file.reset();
    }
    m_blockRoom = 0;
    // Only an open-file step falls back to 0; steps 1 and 2 keep their name state.
    if (m_step == 3)
        m_step = 0;
}
