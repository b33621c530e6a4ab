/*
 * Plays the student PC's side of one dispatch connection and stores each file the console pushes.
 * Bytes from the RawTcpConnection collect in m_buffer. process() moves through Offer, NameOffer,
 * Name, Open, then TakeOrEnd and Block in turn, and answers each recognised word; after TheEnd it
 * returns to Offer for the next file. The name and a short last block have no end marker, so the
 * settle timer completes them in onSettled(). fail() and end() run at most once: they set m_ended,
 * stop both timers, close the link, emit finished() and schedule the object's deletion.
 */
#include "DispatchReceiver.h"

#include "FileWords.h"

#include "store/PeerPreview.h"
#include "store/TextCodec.h"
#include "wire/RawTcpConnection.h"

#include <QDir>
#include <QTcpSocket>

namespace {
// The limit is checked on the raw received bytes before decoding, so a multi-byte character counts
// once for each of its bytes.
constexpr int kMaxNameBytes = 255;

// A name the console sends is used as one path component only.
bool isPlainName(const QString& name) {
    // Any name that contains ".." anywhere is refused, "a..txt" included, so a joined path cannot
    // climb out of the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Control characters below 0x20, both slash kinds and ':' are refused, so the name cannot
        // name another directory or drive.
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c == QLatin1Char(':'))
            return false;
    }
    return true;
}

} // namespace

DispatchReceiver::DispatchReceiver(QTcpSocket* socket, const TextCodec& codec,
                                   const Options& options, QObject* parent)
    : QObject(parent), m_codec(codec), m_options(options),
      m_peer(socket->peerAddress().toString()) {
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setTimerType(Qt::PreciseTimer);
    m_silenceTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &DispatchReceiver::onSettled);
    // The silence timer is armed once and re-armed from the clock. Example: timeoutMs 10000, armed
    // at 0, fires at 10000, last arrival at 7000, so left = 10000 - 3000 = 7000 and it waits
    // again.
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] {
        // One timer per file, not one restarted per read: the clock says how long is left.
        const qint64 left = m_options.timeoutMs - m_sinceArrival.elapsed();
        if (left > 0)
            m_silenceTimer.start(static_cast<int>(left));
        else
            fail(QStringLiteral("the console stayed silent for %1 ms in the middle of a file")
                     .arg(m_options.timeoutMs));
    });
    // The exchange runs on the plain descriptor, as a student program reads its socket.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The QTcpSocket only hands over its descriptor and is deleted later whether or not the
    // takeover worked.
    m_link = RawTcpConnection::takeOver(*socket, this);
    socket->deleteLater();
    if (!m_link) {
        // The failure is queued so that failed() and finished() are emitted after the constructor
        // returns, when the owner has had a chance to connect to them.
        QMetaObject::invokeMethod(
            this, [this] { fail(QStringLiteral("cannot take over the connection")); },
            Qt::QueuedConnection);
        return;
    }
    connect(m_link, &RawTcpConnection::received, this, &DispatchReceiver::onReceived);
    // An empty error string means the console closed the connection in order; anything else is a
    // failure.
    connect(m_link, &RawTcpConnection::closed, this, [this](const QString& error) {
        if (error.isEmpty())
            onDisconnected();
        else
            fail(QStringLiteral("connection error: ") + error);
    });
}

DispatchReceiver::~DispatchReceiver() {
    // m_file is set only while a file is in progress, since finishFile() resets it, so a destroyed
    // receiver removes its unfinished ".part" file.
    if (m_file)
        m_file->remove();
}

void DispatchReceiver::onReceived(const QByteArray& bytes) {
    if (m_ended)
        return;
    m_buffer += bytes;
    // A false result means the connection has already failed and ended, so no timers may be
    // touched.
    if (!process())
        return;
    m_sinceArrival.start();
    // The silence timer runs only inside a file. An active timer is left alone, because it re-arms
    // itself from m_sinceArrival.
    if (m_state != State::Offer && !m_silenceTimer.isActive())
        m_silenceTimer.start(m_options.timeoutMs);
    const bool waitsForQuiet = m_state == State::Name || m_state == State::Block;
    // The settle timer restarts on every read in Name or Block. Example: settleMs 25 and reads at
    // 0 and 10 ms give onSettled() at 35 ms. With nothing pending, such as after a full block, it
    // stops.
    if (!waitsForQuiet || m_buffer.isEmpty()) {
        m_settleTimer.stop();
        return;
    }
    if (m_options.settleMs == 0)
        onSettled(); // what one read brought is the whole item
    else
        m_settleTimer.start(m_options.settleMs);
}

void DispatchReceiver::onSettled() {
    if (m_ended || m_buffer.isEmpty())
        return;
    // Whatever has collected by the time the console goes quiet is taken whole, either as the file
    // name or as the last, shorter block.
    if (m_state == State::Name) {
        if (takeName())
            process();
    } else if (m_state == State::Block) {
        if (takeBlock(m_buffer.size()))
            process();
    }
}

bool DispatchReceiver::process() {
    // Each word state compares the whole buffer with the expected word. It relies on the
    // lock-step: a word followed by further bytes in the same buffer counts as Wrong.
    while (!m_ended && !m_buffer.isEmpty()) {
        switch (m_state) {
        case State::Offer:
        case State::NameOffer:
        case State::Open: {
            const QByteArray& word = m_state == State::Offer       ? filewords::kSendFile
                                     : m_state == State::NameOffer ? filewords::kSendFileName
                                                                   : filewords::kOpenFileToWrite;
            // Partial means only the start of the word has arrived, so the loop waits for more
            // bytes.
            const Match result = match(word);
            if (result == Match::Partial)
                return true;
            if (result == Match::Wrong) {
                fail(QStringLiteral("expected \"%1\", got \"%2\"")
                         .arg(QString::fromLatin1(word), store::printablePreview(m_buffer)));
                return false;
            }
            m_buffer.clear();
            if (m_state == State::Offer) {
                // The file clock starts at the offer, so the time in fileStored() covers the name
                // and every reply as well as the data.
                m_fileClock.start();
                m_state = State::NameOffer;
                reply(filewords::kAcceptFile);
            } else if (m_state == State::NameOffer) {
                m_state = State::Name;
                reply(filewords::kAcceptFileName);
            } else if (!openFile()) {
                return false;
            }
            break;
        }
        case State::Name:
            return true; // complete when the console goes quiet
        case State::TakeOrEnd: {
            // Both words are tested against the same bytes. Example: "The" is Partial for TheEnd
            // and Wrong for Command-Take, so the loop waits; "X" is Wrong for both and fails.
            const Match take = match(filewords::kCommandTake);
            const Match end = match(filewords::kTheEnd);
            if (take == Match::Whole) {
                m_buffer.clear();
                m_state = State::Block;
                reply(filewords::kGetCommandTake);
            } else if (end == Match::Whole) {
                m_buffer.clear();
                if (!finishFile())
                    return false;
            } else if (take == Match::Partial || end == Match::Partial) {
                return true;
            } else {
                fail(QStringLiteral("expected \"Command-Take\" or \"TheEnd\", got \"%1\"")
                         .arg(store::printablePreview(m_buffer)));
                return false;
            }
            break;
        }
        case State::Block:
            // A full 1023-byte block is taken at once. Example: a 2500-byte file arrives as 1023,
            // 1023, then 454 bytes, and the last block is taken only after the quiet.
            if (m_buffer.size() < filewords::kBlockSize)
                return true; // a short last block ends with the quiet
            if (!takeBlock(filewords::kBlockSize))
                return false;
            break;
        }
    }
    return !m_ended;
}

DispatchReceiver::Match DispatchReceiver::match(const QByteArray& word) const {
    // Example with "TheEnd": "The" is Partial, "TheEnd" is Whole, and "TheEndX" or "Thx" is Wrong.
    if (m_buffer == word)
        return Match::Whole;
    return m_buffer.size() < word.size() && word.startsWith(m_buffer) ? Match::Partial
                                                                      : Match::Wrong;
}

bool DispatchReceiver::takeName() {
    const QByteArray raw = m_buffer;
    m_buffer.clear();
    const QString name = m_codec.decode(raw);
    // The length test uses the encoded bytes and the character test uses the decoded name; either
    // one refuses the name.
    if (raw.size() > kMaxNameBytes || !isPlainName(name)) {
        fail(QStringLiteral("refused file name \"%1\"").arg(store::printablePreview(raw)));
        return false;
    }
    m_name = name;
    // The state moves on before the reply is sent, so the next thing expected is OpenFileToWrite.
    m_state = State::Open;
    reply(filewords::kGetFileName);
    return true;
}

bool DispatchReceiver::openFile() {
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(m_options.folder)) {
        fail(QStringLiteral("cannot create ") + m_options.folder);
        return false;
    }
    m_file =
        std::make_unique<QFile>(QDir(m_options.folder).filePath(m_name + QStringLiteral(".part")));
    // Truncate empties a ".part" file left behind under the same name before the new data goes in.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("cannot write %1: %2").arg(m_file->fileName(), m_file->errorString()));
        return false;
    }
    // m_bytes counts only this file and is reported in fileStored().
    m_bytes = 0;
    m_state = State::TakeOrEnd;
    reply(filewords::kReadyToAccept);
    return true;
}

bool DispatchReceiver::takeBlock(qsizetype size) {
    const QByteArray block = m_buffer.left(size);
    m_buffer.remove(0, size);
    // A short write counts as a failure, which leaves the ".part" file for the destructor to
    // remove.
    if (m_file->write(block) != block.size()) {
        fail(QStringLiteral("cannot write %1: %2").arg(m_file->fileName(), m_file->errorString()));
        return false;
    }
    m_bytes += block.size();
    m_state = State::TakeOrEnd;
    reply(filewords::kGetBinaryData);
    return true;
}

bool DispatchReceiver::finishFile() {
    const QString path = QDir(m_options.folder).filePath(m_name);
    m_file->close();
    // QFile::rename does not replace an existing file, so an older file under the real name is
    // removed first.
    QFile::remove(path);
    if (!m_file->rename(path)) {
        fail(QStringLiteral("cannot store %1: %2").arg(path, m_file->errorString()));
        return false;
    }
    // Resetting m_file here keeps the destructor from removing the stored file.
    m_file.reset();
    m_state = State::Offer;
    // Between files the console may stay silent as long as it likes, so the silence timer stops.
    m_silenceTimer.stop();
    reply(filewords::kTheEnd);
    emit fileStored(path, m_bytes, double(m_fileClock.nsecsElapsed()) / 1e6);
    return true;
}

void DispatchReceiver::reply(const QByteArray& word) {
    if (m_options.replyDelayMs == 0) {
        m_link->send(word);
        return;
    }
    // Lock-step: the console sends nothing before this answer, so answers keep their order.
    QTimer::singleShot(m_options.replyDelayMs, Qt::PreciseTimer, this, [this, word] {
        if (!m_ended)
            m_link->send(word);
    });
}

void DispatchReceiver::onDisconnected() {
    if (m_ended)
        return;
    // A close counts as clean only between files with no partial word in the buffer.
    if (m_state != State::Offer || !m_buffer.isEmpty())
        fail(QStringLiteral("the console closed the connection in the middle of a file"));
    else
        end();
}

void DispatchReceiver::fail(const QString& reason) {
    if (m_ended)
        return;
    emit failed(m_peer + QStringLiteral(": ") + reason);
    // The link is aborted before end() closes it, so a broken exchange drops the connection rather
    // than closing it in order.
    if (m_link)
        m_link->abort();
    end();
}

void DispatchReceiver::end() {
    if (m_ended)
        return;
    m_ended = true;
    m_settleTimer.stop();
    m_silenceTimer.stop();
    if (m_link) {
        // The link is disconnected from this object first, so its final closed() signal cannot
        // call fail() or onDisconnected() on an ended receiver.
        m_link->disconnect(this);
        m_link->close();
    }
    emit finished();
    deleteLater();
}
