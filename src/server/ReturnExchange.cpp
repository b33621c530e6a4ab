/*
 * Runs one return-channel conversation with a student PC. Received bytes go into m_framer, drain
 * hands each ready item to handle, and quiet takes what a pause has settled. A file moves through
 * the steps Idle, Offered, NameDue, Named and Open, each answered with its own word. It then
 * arrives as blocks written to a QSaveFile, which is synced through the link and committed on
 * TheEnd. Score records go to m_score, whose callback scoreSettled answers and resumes. Any
 * failure logs the reason, discards the unfinished file, sets m_over and ends the link; after that
 * no item is handled.
 */
#include "server/ReturnExchange.h"

#include "server/ReturnHost.h"
#include "server/ReturnLink.h"
#include "server/ReturnNames.h"
#include "server/ReturnService.h"
#include "wire/TransferProtocol.h"

#include "core/AppContext.h"
#include "store/SqlError.h"
#include "store/TextCodec.h"
#include "wire/ControlMessage.h"

#include <QDir>
#include <QSaveFile>
#include <QScopeGuard>

namespace {
const QString kDataArrivalModule = QStringLiteral("Wsk2_DataArrival_Err");

// The parameter text after the word: leading blanks and one list separator dropped.
QByteArray parameterList(QByteArrayView rest) {
    while (rest.startsWith(' '))
        rest = rest.sliced(1);
    if (rest.startsWith('|') || rest.startsWith(','))
        rest = rest.sliced(1);
    return rest.toByteArray();
}

// A student-sent text made fit for one log line.
QString shown(const QString& text) {
    // A longer text keeps 80 characters and gains an ellipsis.
    return text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
}
} // namespace

std::optional<ReturnExchange::Word> ReturnExchange::parse(QByteArrayView message) {
    const bool bracketed = message.startsWith('[');
    const QByteArrayView body = bracketed ? message.sliced(1) : message;
    // Matching is a case-insensitive prefix test in returnKeywords order, so the first keyword
    // that prefixes the body wins. The returned keyword has the catalogue's spelling, not the
    // received one.
    for (const QByteArray& keyword : transfer::returnKeywords()) {
        if (body.size() < keyword.size() ||
            qstrnicmp(body.data(), keyword.constData(), keyword.size()) != 0)
            continue;
        QByteArrayView rest = body.sliced(keyword.size());
        // Only one ']' is dropped, and only when the message began with '['.
        if (bracketed && rest.startsWith(']'))
            rest = rest.sliced(1);
        // The rest is a view into the caller's bytes, so a Word must not outlive the message it
        // came from.
        return Word{keyword, rest};
    }
    return std::nullopt;
}

ReturnExchange::ReturnExchange(ReturnService& service, ReturnLink& link, QString ip)
    : m_service(service), m_link(link), m_ip(std::move(ip)),
      m_score(service, link, m_ip,
              [this](const std::optional<QString>& refusal, const QByteArray& answer) {
                  scoreSettled(refusal, answer);
              }) {}

ReturnExchange::~ReturnExchange() {
    // An unfinished file is cancelled, so its target is left as it was before this conversation.
    discardFile();
}

void ReturnExchange::received(const QByteArray& bytes) {
    // After a failure, EndProcess or closed, further bytes are dropped unread.
    if (m_over)
        return;
    m_framer.append(bytes);
    // The cap applies to the whole buffered amount before any framing, so one oversized burst
    // fails the exchange even if it holds complete messages.
    if (m_framer.buffered() > m_service.context().settings.bufferCap) {
        fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的資料超過緩衝上限"));
        return;
    }
    drain();
}

// Returns true when the tail should be waited on longer; graceOver skips that wait and forces
// settled items out.
bool ReturnExchange::quiet(bool graceOver) {
    drain();
    // What came while a file or a score is on its way is measured again once it is there.
    if (m_over || isHeld())
        return false;
    if (!graceOver && tailWaits())
        return true;
    // Each settled item is followed by a drain, because handling it may change the mode or step
    // and so make further items ready.
    while (!m_over) {
        const std::optional<ReturnFramer::Item> item = m_framer.takeSettled();
        if (!item)
            break;
        handle(*item);
        drain();
    }
    return false;
}

void ReturnExchange::closed() {
    m_over = true;
    discardFile();
}

void ReturnExchange::drain() {
    if (m_draining)
        return; // a file synced at once finishes inside the drain that finished it
    m_draining = true;
    // The scope guard clears the flag on every return from the loop.
    const auto done = qScopeGuard([this] { m_draining = false; });
    while (!m_over && !isHeld()) {
        std::optional<ReturnFramer::Item> item = m_framer.takeReady();
        // The unterminated tail is taken only when tailIsCompleteForStep finds it cannot still
        // grow in the current step.
        if (!item && tailIsCompleteForStep())
            item = m_framer.takeTail();
        if (!item)
            return;
        handle(*item);
    }
}

bool ReturnExchange::tailIsCompleteForStep() const {
    // An empty buffer, or one still filling a short block's rest, never counts as a complete tail.
    if (m_framer.buffered() == 0 || m_framer.inBlockRest())
        return false;
    switch (m_framer.mode()) {
    case ReturnFramer::Mode::Block:
        // A short block is the last one or one the network cut short. It is answered at once, as
        // the student program expects of its last block; a rest that follows is still placed
        // (expectBlockRest), and "TheEnd" is answered only after it.
        return true;
    case ReturnFramer::Mode::Name:
        return true; // the name comes alone; a rest a pause cut off is taken later
    case ReturnFramer::Mode::Text:
        break;
    }
    // A tail that may be the beginning of a word is not taken yet.
    if (m_framer.tailIsPartialWord())
        return false;
    const std::optional<Word> word = parse(m_framer.pending());
    switch (m_step) {
    case Step::Idle:
        // A file starts with "SendFile"; "SendFileName" is sent only after its answer.
        return word && word->keyword == transfer::kSendFile && word->parameters.isEmpty();
    case Step::Named:
        // A seat folder that has begun may grow: its rest is taken before the first block.
        if (word && word->keyword == transfer::kOpenFileToWrite)
            return word->parameters != ",";
        return !m_framer.tailEndsWithStartOf(transfer::kOpenFileToWrite); // the name's rest
    case Step::Open:
        // Text before the first block is the seat folder's rest.
        return !m_file && !word && !(m_openParameters.isEmpty() && m_framer.pending() == ",") &&
               !m_framer.tailEndsWithStartOf(transfer::kCommandTake) &&
               !m_framer.tailEndsWithStartOf(transfer::kTheEnd);
    // Offered and NameDue tails are not taken here; quiet settles them after the pause.
    case Step::Offered:
    case Step::NameDue:
        break;
    }
    return false;
}

bool ReturnExchange::tailWaits() const {
    // Only text mode waits; blocks, names and block rests never hold back quiet.
    if (m_framer.mode() != ReturnFramer::Mode::Text || m_framer.inBlockRest())
        return false;
    if (m_framer.tailIsPartialWord())
        return true;
    // Beyond kLongestWaitingTail bytes, the tail is settled whatever it holds.
    if (m_framer.buffered() > ControlMessage::kLongestWaitingTail)
        return false;
    // The word this step expects may be arriving behind the text before it.
    if ((m_step == Step::Named && m_framer.tailEndsWithStartOf(transfer::kOpenFileToWrite)) ||
        (m_step == Step::Open && !m_file &&
         (m_framer.tailEndsWithStartOf(transfer::kCommandTake) ||
          m_framer.tailEndsWithStartOf(transfer::kTheEnd))))
        return true;
    if (m_step == Step::Open && !m_file && m_openParameters.isEmpty() && m_framer.pending() == ",")
        return true; // the seat folder has not begun
    const std::optional<Word> word = parse(m_framer.pending());
    if (!word)
        return false;
    // An open-file word waits only while its parameters are the bare ",".
    if (word->keyword == transfer::kOpenFileToWrite)
        return word->parameters == ",";
    const QString parameters = m_service.codec().decode(parameterList(word->parameters));
    // A score record with fewer '|' fields than returnedTestFields, or an EnterMode with fewer ','
    // fields than are read, counts as cut short and is waited for; for example three fields where
    // five are read.
    if (word->keyword == transfer::kScoreSendFromClient)
        return parameters.split(QLatin1Char('|')).size() < ScoreFiling::returnedTestFields();
    if (word->keyword == transfer::kEnterMode)
        return parameters.split(QLatin1Char(',')).size() <
               ControlMessage::fieldsRead(ControlCommand::EnterMode);
    return false;
}

void ReturnExchange::handle(const ReturnFramer::Item& item) {
    // Blocks and rests go straight to the file; only Message items are parsed as words.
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
    const std::optional<Word> word = parse(item.bytes);
    switch (m_step) {
    case Step::NameDue:
        // While a name is awaited only a whole protocol word is a message.
        if (!word || !word->parameters.isEmpty()) {
            // The name may be any text, even one that starts like a word: "TheEnd.txt" parses as
            // TheEnd with parameters and so becomes the name. A rejected name has already failed
            // the exchange.
            if (setName(item.bytes)) {
                m_step = Step::Named;
                m_framer.setMode(ReturnFramer::Mode::Text);
                reply(transfer::kGetFileName);
            }
            return;
        }
        break;
    case Step::Named:
        // "OpenFileToWrite" comes next: bytes before it continue a name a pause cut short.
        if (!word || word->keyword != transfer::kOpenFileToWrite) {
            // The earlier raw bytes are joined before decoding, so a multibyte character split by
            // the pause decodes whole.
            setName(m_nameBytes + item.bytes);
            return;
        }
        break;
    case Step::Open:
        // Until the first block, text that is no word continues a seat folder a pause cut short.
        if (!m_file && !word) {
            // As with the name, the raw seat bytes are joined before decoding.
            setSeat(m_openParameters + item.bytes);
            return;
        }
        break;
    case Step::Idle:
    case Step::Offered:
        break;
    }
    // Outside Open, plain text may be the rest of a score record that a pause cut short.
    if (!word && completeScore(item.bytes))
        return;
    const bool bare = word && word->parameters.trimmed().isEmpty();
    // Only a bare word, or a word that takes parameters, goes on. Other text fails the exchange
    // during Open and is ignored in every other step.
    if (!bare && !(word && transfer::takesParameters(word->keyword))) {
        if (m_step == Step::Open)
            fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送檔案 ") +
                 shown(m_fileName) + QStringLiteral(" 時送來無法歸屬的資料：") +
                 shown(m_service.codec().decode(item.bytes)));
        return; // anything else is not a message of this socket: ignored
    }
    handleMessage(*word);
}

void ReturnExchange::handleMessage(const Word& word) {
    const QByteArray& keyword = word.keyword;
    m_score.endRecord();
    if (keyword == transfer::kOpenFileToWrite) {
        // OpenFileToWrite is acted on only right after the name; in any other step it is ignored.
        if (m_step == Step::Named)
            acceptOpen(word.parameters);
    } else if (keyword == transfer::kScoreSendFromClient) {
        if (const std::optional<QString> refusal = m_score.file(parameterList(word.parameters)))
            fail(*refusal);
    } else if (keyword == transfer::kEnterMode) {
        enterMode(parameterList(word.parameters));
    } else if (keyword == transfer::kSendFile) {
        // A new offer discards any file still open from an earlier transfer.
        discardFile();
        m_step = Step::Offered;
        m_framer.setMode(ReturnFramer::Mode::Text);
        reply(transfer::kAcceptFile);
    } else if (keyword == transfer::kSendFileName) {
        discardFile();
        m_step = Step::NameDue;
        m_fileName.clear();
        // The name and its bytes are cleared so that joining in Named starts afresh.
        m_nameBytes.clear();
        m_framer.setMode(ReturnFramer::Mode::Name);
        reply(transfer::kAcceptFileName);
    } else if (keyword == transfer::kCommandTake) {
        // The file is created at the first CommandTake, or at TheEnd, not at OpenFileToWrite. A
        // failed creation has already failed the exchange.
        if (m_step != Step::Open || (!m_file && !createFile()))
            return;
        // A positive room means the last block was short and its rest is still owed; for example,
        // a block 10 bytes short leaves 10 that writeBlockRest must bring to 0.
        if (m_blockRoom > 0) {
            fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送檔案 ") +
                 shown(m_fileName) +
                 QStringLiteral(" 時，不足 %1 位元組的區塊之後又開始下一個區塊，檔案不完整")
                     .arg(transfer::kBlockSize));
            return;
        }
        m_framer.setMode(ReturnFramer::Mode::Block);
        reply(transfer::kGetCommandTake);
    } else if (keyword == transfer::kTheEnd) {
        // TheEnd without any block creates the file empty and finishes it.
        if (m_step == Step::Open && (m_file || createFile()))
            finishFile();
    } else if (keyword == transfer::kClientReadyToSendScoreFile) {
        // Without a pending request from the host, the PC gets no answer.
        if (m_service.host().returnFilesRequested())
            reply(transfer::kWaiting);
    } else if (keyword == transfer::kFileSendedSucess) {
        markFilesSent();
    } else if (keyword == transfer::kEndProcess) {
        // EndProcess ends the link without the log line that fail writes.
        m_over = true;
        m_link.end();
    }
    // "Can_I_Sending_Now?" needs nothing.
}

bool ReturnExchange::setName(const QByteArray& bytes) {
    const QString name = m_service.codec().decode(bytes);
    QString why;
    // A rejected name fails the exchange and leaves the previous name unchanged.
    if (!transfer::isSafeReturnName(name, &why)) {
        fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的檔案名稱不安全（") +
             why + QStringLiteral("）：") + shown(name));
        return false;
    }
    m_nameBytes = bytes;
    m_fileName = name;
    return true;
}

bool ReturnExchange::setSeat(const QByteArray& parameters) {
    QString subFolder;
    // Empty parameters mean no seat folder. Otherwise they must be "," followed by the folder:
    // ",A12" gives A12, while "A12" fails.
    if (!parameters.isEmpty()) {
        if (!parameters.startsWith(',')) {
            fail(QStringLiteral("學生電腦 IP=") + m_ip +
                 QStringLiteral(" 傳送的開檔指令無法辨識：") +
                 shown(m_service.codec().decode(parameters)));
            return false;
        }
        subFolder = m_service.codec().decode(parameters.mid(1));
        QString why;
        if (!transfer::isSafeReturnName(subFolder, &why)) {
            fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的目錄名稱不安全（") +
                 why + QStringLiteral("）：") + shown(subFolder));
            return false;
        }
    }
    // The raw bytes are kept so that a later piece can be appended and decoded together with them.
    m_openParameters = parameters;
    m_subFolder = subFolder;
    return true;
}

void ReturnExchange::acceptOpen(QByteArrayView parameters) {
    if (!setSeat(parameters.toByteArray()))
        return;
    // The room is reset, so the first CommandTake of this file is not refused.
    m_blockRoom = 0;
    m_step = Step::Open;
    reply(transfer::kReadyToAccept);
}

bool ReturnExchange::createFile() {
    // The folder is created on demand below the subject folder.
    const QString folder = transfer::returnFolder(m_service.subjectFolder(), m_subFolder);
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("無法建立目錄：") + QDir::toNativeSeparators(folder));
        return false;
    }
    // QSaveFile writes aside and replaces the target only on commit, so an aborted transfer leaves
    // any earlier file intact.
    auto file = std::make_unique<QSaveFile>(QDir(folder).filePath(m_fileName));
    if (!file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(file->fileName()) +
             QStringLiteral("：") + file->errorString());
        return false;
    }
    m_file = std::move(file);
    m_folder = folder;
    return true;
}

void ReturnExchange::writeBlock(const QByteArray& bytes) {
    // Blocks outside Open, or before the file exists, are dropped without an answer.
    if (m_step != Step::Open || !m_file || !write(bytes))
        return;
    // A block 10 bytes short of kBlockSize leaves a room of 10, and the framer is told to collect
    // that rest.
    m_blockRoom = transfer::kBlockSize - bytes.size();
    if (m_blockRoom > 0)
        m_framer.expectBlockRest(m_blockRoom);
    // Every written block is answered, short ones included.
    reply(transfer::kGetBinaryData);
}

void ReturnExchange::writeBlockRest(const QByteArray& bytes) {
    if (m_step != Step::Open || !m_file)
        return;
    // A rest that holds a word of the exchange cannot be told from a word sent too early.
    const QByteArray lower = bytes.toLower();
    // Both sides are lower-cased, so the check ignores case, as parse does.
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
    // A short write counts as a failure, not only an error return.
    if (m_file->write(bytes) == bytes.size())
        return true;
    fail(QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(m_file->fileName()) +
         QStringLiteral("：") + m_file->errorString());
    return false;
}

void ReturnExchange::finishFile() {
    // Synced first, where the link syncs (the only wait of the file's end); nothing else is
    // handled meanwhile: the PC waits for the answer.
    m_syncing = true;
    // The callback may run after the connection closed or failed; m_over or a discarded file then
    // stops it before it touches anything.
    m_link.syncToDisk(*m_file, [this](bool synced) {
        m_syncing = false;
        if (m_over || !m_file)
            return;
        if (synced)
            commitFile();
        else
            fail(QStringLiteral("無法完成檔案：") + QDir::toNativeSeparators(m_file->fileName()) +
                 QStringLiteral("：無法寫入磁碟"));
        // Resumed in both cases; after a failure m_over is set, so resume drains nothing and does
        // not resume the link.
        resume();
    });
}

void ReturnExchange::resume() {
    // Items held back during the wait are handled first, and the link is told to resume only if
    // nothing holds the exchange again.
    drain();
    if (!m_over && !isHeld())
        m_link.resumed();
}

void ReturnExchange::commitFile() {
    const QString path = m_file->fileName();
    // The data is on the disk: the commit's own sync has nothing left to write.
    if (!m_file->commit()) {
        const QString error = m_file->errorString();
        // The file is dropped before fail, so fail's discard has nothing left to cancel.
        m_file.reset();
        fail(QStringLiteral("無法完成檔案：") + QDir::toNativeSeparators(path) +
             QStringLiteral("：") + error);
        return;
    }
    m_file.reset();
    m_step = Step::Idle;
    m_blockRoom = 0;
    // The overwrite check runs only after a successful commit and before the PC is answered.
    m_service.overwrites().fileLanded(m_folder, seatForRecord(), m_fileName, m_ip);
    reply(transfer::kTheEnd);
    emit m_service.fileReceived(m_ip, path);
}

QString ReturnExchange::seatForRecord() const {
    if (!m_subFolder.isEmpty())
        return m_subFolder;
    // Without a seat folder, the seat is looked up by address.
    try {
        return m_service.pcTable().testNumOf(m_ip);
    } catch (const SqlError& error) {
        // The overwrite record goes without the seat; the file has landed all the same.
        m_service.log().write(kDataArrivalModule, error);
        return QString();
    }
}

bool ReturnExchange::completeScore(const QByteArray& rest) {
    // In Open, stray text belongs to the seat folder or the file, never to a score.
    if (m_step == Step::Open)
        return false;
    const std::optional<QByteArray> whole = m_score.completedBy(rest);
    if (!whole)
        return false;
    if (const std::optional<QString> refusal = m_score.file(*whole, false))
        fail(*refusal);
    return true;
}

void ReturnExchange::scoreSettled(const std::optional<QString>& refusal, const QByteArray& answer) {
    if (m_over) {
        // The connection ended meanwhile: nobody to answer, but a refusal is still logged.
        if (refusal)
            log(*refusal);
        // The link is ended even for a successful record, because the connection is already over.
        m_link.end();
        return;
    }
    if (refusal) {
        fail(*refusal);
        return;
    }
    // An empty answer sends nothing, but the exchange still resumes.
    if (!answer.isEmpty())
        m_link.sendReply(answer);
    resume();
}

void ReturnExchange::enterMode(const QByteArray& parameters) {
    // The try covers both the split and the registration, so a ProtocolFailure from either ends
    // the exchange with its reason.
    try {
        const QStringList fields = ControlMessage::split(
            m_service.codec().decode(parameters), QLatin1Char(','), 0,
            m_service.context().settings.fieldCap, QString::fromLatin1(transfer::kEnterMode));
        if (const std::optional<QString> refusal = m_service.host().registerStudent(fields, m_ip)) {
            fail(*refusal);
            return;
        }
    } catch (const ProtocolFailure& failure) {
        fail(failure.reason);
        return;
    }
    // Success is answered only after registration has accepted the student.
    reply(transfer::kEnterSeccess);
}

void ReturnExchange::markFilesSent() {
    try {
        // A database error fails the exchange, and tablesChanged is then not emitted.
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
    // The reason is logged first; then the file is cancelled and the framer cleared, so no
    // buffered bytes remain once m_over is set.
    log(reason);
    discardFile();
    m_over = true;
    m_framer.clear();
    m_link.end();
}

void ReturnExchange::log(const QString& reason) const {
    m_service.log().writeFromPeer(m_ip, kDataArrivalModule, reason, QStringLiteral("0"),
                                  QStringLiteral("無"));
}

void ReturnExchange::discardFile() {
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_blockRoom = 0;
    // Only an Open step falls back to Idle, so a later block or TheEnd is ignored until a new
    // OpenFileToWrite; other steps stay as they were.
    if (m_step == Step::Open)
        m_step = Step::Idle;
}
