/*
 * Drives one student PC's dispatch as a lock-step exchange. start() opens the QTcpSocket, and
 * onConnected() hands its descriptor to a RawTcpConnection. From then on, sendPhase() sends one
 * word or block for the current phase, onReceived() waits for the exact expected reply, and
 * advance() chooses the next phase. Each file goes through SendFile, SendFileName, Name and Open,
 * then a Take and a Block for every block, then End. A single-shot timer measures silence from the
 * latest word, and every exit goes through finish(), which acts once and emits finished().
 */
#include "server/FileSender.h"

#include "store/PeerPreview.h"
#include "wire/RawTcpConnection.h"
#include "wire/TransferProtocol.h"

#include <QTcpSocket>

#include <algorithm>

namespace {
// What the teacher reads when the connection to a student PC fails.
QString describe(QAbstractSocket::SocketError error, const QString& fallback) {
    // HostNotFound and NetworkError share one text; any other code falls back to the socket's own
    // errorString().
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("學生電腦拒絕連線");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("連線已關閉");
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
        return QStringLiteral("無法連到學生電腦");
    default:
        return fallback;
    }
}
} // namespace

FileSender::FileSender(const QString& address, const QList<DispatchFile>& files, Options options,
                       QObject* parent)
    : QObject(parent), m_address(address), m_files(files), m_options(options),
      m_socket(new QTcpSocket(this)) {
    // Single-shot because onReplyTimer() re-arms it by hand with the time still left.
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &FileSender::onReplyTimer);
    connect(m_socket, &QTcpSocket::connected, this, &FileSender::onConnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &FileSender::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &FileSender::onDisconnected);
}

// The socket is this object's child and is deleted after this body runs, so its signals are cut
// first and cannot reach this object's slots during teardown.
FileSender::~FileSender() {
    m_socket->disconnect(this);
}

void FileSender::onConnected() {
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The exchange itself runs on the plain descriptor.
    m_socket->disconnect(this);
    m_link = RawTcpConnection::takeOver(*m_socket, this);
    // If the takeover fails there is no link, so finish() aborts the raw socket instead.
    if (!m_link) {
        finish(Outcome::Failed, QStringLiteral("無法使用與學生電腦的連線"));
        return;
    }
    connect(m_link, &RawTcpConnection::received, this, &FileSender::onReceived);
    connect(m_link, &RawTcpConnection::closed, this, [this](const QString& error) {
        if (m_outcome != Outcome::Running)
            return;
        // An empty error text means the PC closed the link, recorded as RemoteHostClosedError; any
        // text means a network failure.
        m_socketError = static_cast<int>(error.isEmpty() ? QAbstractSocket::RemoteHostClosedError
                                                         : QAbstractSocket::NetworkError);
        finish(Outcome::Failed, error.isEmpty() ? QStringLiteral("連線已關閉") : error);
    });
    // With no files there is nothing to exchange: the send counts as Sent with filesDone() at 0.
    if (m_files.isEmpty())
        finish(Outcome::Sent, QString());
    else
        sendPhase();
}

void FileSender::start() {
    // The clock starts at the connect request, so the connection itself must succeed within
    // replyTimeoutMs.
    m_waiting.start();
    m_replyTimer.start(m_options.replyTimeoutMs);
    m_socket->connectToHost(m_address, m_options.port);
}

void FileSender::cancel() {
    // finish() ignores a sender that has already ended, so a late cancel emits no second
    // finished().
    finish(Outcome::Cancelled, QStringLiteral("派送已中止"));
}

void FileSender::sendPhase() {
    // Only reached with m_fileIndex < filesTotal(): onConnected() skips an empty list, and
    // advance() finishes after the last file.
    const DispatchFile& file = m_files.at(m_fileIndex);
    QByteArrayView out;
    switch (m_phase) {
    case Phase::SendFile:
        out = transfer::kSendFile;
        m_expected = transfer::kAcceptFile;
        break;
    case Phase::SendFileName:
        out = transfer::kSendFileName;
        m_expected = transfer::kAcceptFileName;
        break;
    case Phase::Name:
        out = file.wireName;
        m_expected = transfer::kGetFileName;
        break;
    case Phase::Open:
        out = transfer::kOpenFileToWrite;
        m_expected = transfer::kReadyToAccept;
        break;
    case Phase::Take:
        out = transfer::kCommandTake;
        m_expected = transfer::kGetCommandTake;
        break;
    case Phase::Block: {
        // For a file of 2*kBlockSize+10 bytes, block 2 starts at 2*kBlockSize and the min() trims
        // it to the last 10 bytes.
        const qsizetype at = m_blockIndex * transfer::kBlockSize;
        out = QByteArrayView(file.bytes)
                  .sliced(at, std::min<qsizetype>(transfer::kBlockSize, file.bytes.size() - at));
        m_expected = transfer::kGetBinaryData;
        break;
    }
    case Phase::End:
        out = transfer::kTheEnd;
        m_expected = transfer::kTheEnd;
        break;
    }
    // The old reply is dropped and the clock restarted, so the time-out counts from this word.
    m_reply.clear();
    m_waiting.start();
    m_link->send(out);
}

void FileSender::onReplyTimer() {
    // One timer for the whole send, not one restarted per word: the clock of the latest word
    // says how long its reply still has.
    const qint64 left = m_options.replyTimeoutMs - m_waiting.elapsed();
    if (left > 0)
        m_replyTimer.start(static_cast<int>(left));
    else
        finish(Outcome::Failed, QStringLiteral("等待學生電腦回應逾時"));
}

void FileSender::advance() {
    const qint64 blocks = transfer::blockCount(m_files.at(m_fileIndex).bytes.size());
    switch (m_phase) {
    case Phase::SendFile:
        m_phase = Phase::SendFileName;
        break;
    case Phase::SendFileName:
        m_phase = Phase::Name;
        break;
    case Phase::Name:
        m_phase = Phase::Open;
        break;
    case Phase::Open:
        m_blockIndex = 0;
        // An empty file has no blocks and goes straight from Open to End.
        m_phase = blocks > 0 ? Phase::Take : Phase::End;
        break;
    case Phase::Take:
        m_phase = Phase::Block;
        break;
    case Phase::Block:
        ++m_blockIndex;
        // For a file of two blocks: Open, Take, Block 0, Take, Block 1, End.
        m_phase = m_blockIndex < blocks ? Phase::Take : Phase::End;
        break;
    case Phase::End:
        ++m_fileIndex;
        // A slot connected to fileSent may cancel, so the outcome is checked before anything more
        // is sent.
        emit fileSent(m_fileIndex, filesTotal());
        if (m_outcome != Outcome::Running)
            return;
        if (m_fileIndex == filesTotal()) {
            finish(Outcome::Sent, QString());
            return;
        }
        m_phase = Phase::SendFile;
        break;
    }
    sendPhase();
}

void FileSender::onReceived(const QByteArray& bytes) {
    if (m_outcome != Outcome::Running)
        return;
    // Replies may arrive in pieces, so they are collected until they equal m_expected.
    m_reply += bytes;
    // With no reply awaited, any bytes at all are unexpected.
    if (m_expected.isEmpty()) {
        finish(Outcome::Failed,
               QStringLiteral("學生電腦送出未預期的資料：") + store::printablePreview(m_reply));
        return;
    }
    if (m_reply == m_expected) {
        m_expected.clear();
        advance();
    } else if (!m_expected.startsWith(m_reply)) {
        finish(Outcome::Failed, QStringLiteral("學生電腦回應不正確：") +
                                    store::printablePreview(m_reply) + QStringLiteral("（應為 ") +
                                    QString::fromLatin1(m_expected) + QStringLiteral("）"));
    }
}

// Only reached before the takeover, since onConnected() detaches the socket from this object.
void FileSender::onSocketError(QAbstractSocket::SocketError error) {
    if (m_outcome != Outcome::Running)
        return;
    // Kept for socketError(); the reason comes from describe().
    m_socketError = static_cast<int>(error);
    finish(Outcome::Failed, describe(error, m_socket->errorString()));
}

void FileSender::onDisconnected() {
    if (m_outcome == Outcome::Running)
        finish(Outcome::Failed, QStringLiteral("連線已關閉"));
}

void FileSender::finish(Outcome outcome, const QString& reason) {
    // Only the first outcome counts; later errors, closes and cancels are ignored.
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_reason = reason;
    m_replyTimer.stop();
    m_socket->disconnect(this);
    if (m_link) {
        m_link->disconnect(this);
        // A finished send is closed in an orderly way; every other outcome aborts the connection
        // at once.
        if (outcome == Outcome::Sent)
            m_link->close();
        else
            m_link->abort();
    } else {
        m_socket->abort();
    }
    // Emitted last, so receivers can already read outcome(), failureReason() and socketError().
    emit finished();
}
