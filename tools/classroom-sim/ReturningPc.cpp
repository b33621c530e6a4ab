/*
 * Drives one PC's file return. start() binds and connects, onConnected() moves the exchange onto a
 * RawTcpConnection, and then sendStep() and onAnswered() alternate. Each step sends one word or
 * block and names the exact answer onReceived() must see before the next step can go. A file runs
 * through offer, name offer, name and open, then take and block pairs until its size is sent, then
 * the end word; its bytes are hashed with MD5 as they go. Any wrong answer, timeout or lost
 * connection ends the run through finishRun().
 */
#include "ReturningPc.h"

#include "FileWords.h"

#include "store/PeerPreview.h"
#include "store/TextCodec.h"
#include "wire/RawTcpConnection.h"

#include <QTcpSocket>

ReturningPc::ReturningPc(const Options& options, const TextCodec& codec, QObject* parent)
    : QObject(parent), m_options(options), m_codec(codec), m_socket(new QTcpSocket(this)) {
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, [this] {
        // One timer for the run, not one restarted per step: the step's clock says what is left.
        const qint64 left = m_options.timeoutMs - m_stepClock.elapsed();
        // Before the connection is up, the step clock has not started, so the first timeout is
        // final. For example, with a timeout of 10000 ms and a step that began 6000 ms into the
        // timer's run, 4000 ms are left and the timer is armed again for them.
        if (m_stepClock.isValid() && left > 0) {
            m_replyTimer.start(static_cast<int>(left));
            return;
        }
        if (m_step == Step::Closing)
            finishRun(QStringLiteral("the console kept the connection open after EndProcess"));
        else
            finishRun(QStringLiteral("no answer to %1 within %2 ms%3")
                          .arg(phaseName(m_phase))
                          .arg(m_options.timeoutMs)
                          .arg(m_inbox.isEmpty() ? QString()
                                                 : QStringLiteral(" (got \"%1\")")
                                                       .arg(store::printablePreview(m_inbox))));
    });
    connect(m_socket, &QTcpSocket::connected, this, &ReturningPc::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { onClosed(QString()); });
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this] { onClosed(m_socket->errorString()); });
}

void ReturningPc::onConnected() {
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The exchange runs on the plain descriptor, as a student program writes its socket.
    m_socket->disconnect(this);
    // The socket's own signals were detached just above, so once the link owns the exchange the
    // socket's disconnect and error no longer reach onClosed(). A null link ends the run.
    m_link = RawTcpConnection::takeOver(*m_socket, this);
    if (!m_link) {
        finishRun(QStringLiteral("cannot take over the connection"));
        return;
    }
    connect(m_link, &RawTcpConnection::received, this, &ReturningPc::onReceived);
    connect(m_link, &RawTcpConnection::closed, this, &ReturningPc::onClosed);
    emit started();
    beginFile();
}

void ReturningPc::start() {
    // Binding the PC's own address with port 0 makes the connection come from that PC. A
    // connection that fails reaches onClosed() while m_link is still null.
    if (!m_socket->bind(m_options.local, 0)) {
        finishRun(QStringLiteral("cannot bind %1: %2")
                      .arg(m_options.local.toString(), m_socket->errorString()));
        return;
    }
    // Armed here so that a console which never accepts the connection also times out.
    m_replyTimer.start(m_options.timeoutMs);
    m_socket->connectToHost(m_options.host, m_options.port);
}

void ReturningPc::beginFile() {
    // File numbers start at 1, so the bytes equal ReturnContent::bytes(seed, pcNumber, index + 1,
    // size) and can be rebuilt elsewhere.
    m_content.emplace(m_options.seed, m_options.pcNumber, m_fileIndex + 1);
    m_md5.reset();
    m_sent = 0;
    m_fileClock.start();
    sendStep(Step::Offer);
}

void ReturningPc::sendStep(Step step) {
    m_step = step;
    QByteArray out;
    switch (step) {
    case Step::Offer:
        m_phase = Phase::ReturnOffer;
        out = filewords::kSendFile;
        m_expected = filewords::kAcceptFile;
        break;
    case Step::NameOffer:
        m_phase = Phase::ReturnNameOffer;
        out = filewords::kSendFileName;
        m_expected = filewords::kAcceptFileName;
        break;
    case Step::Name:
        m_phase = Phase::ReturnName;
        out = m_codec.encode(m_options.names.at(m_fileIndex));
        m_expected = filewords::kGetFileName;
        break;
    case Step::Open:
        m_phase = Phase::ReturnOpen;
        out = filewords::kOpenFileToWrite;
        if (!m_options.seatFolder.isEmpty())
            out += ',' + m_codec.encode(m_options.seatFolder);
        m_expected = filewords::kReadyToAccept;
        break;
    case Step::Take:
        m_phase = Phase::ReturnTake;
        out = filewords::kCommandTake;
        m_expected = filewords::kGetCommandTake;
        break;
    case Step::Block: {
        const qint64 size = m_options.sizes.at(m_fileIndex);
        // The last block is whatever is left. A file of two and a half blocks goes out as two full
        // blocks and then a half block marked ReturnLastBlock; a size that is an exact multiple of
        // the block size ends on a full block labelled ReturnBlock.
        out = m_content->next(std::min(filewords::kBlockSize, size - m_sent));
        m_md5.addData(out);
        m_sent += out.size();
        m_phase = out.size() < filewords::kBlockSize ? Phase::ReturnLastBlock : Phase::ReturnBlock;
        m_expected = filewords::kGetBinaryData;
        break;
    }
    case Step::End:
        m_phase = Phase::ReturnEnd;
        out = filewords::kTheEnd;
        m_expected = filewords::kTheEnd;
        break;
    case Step::Closing:
        // No answer to either: the console records the files and closes the connection.
        m_expected.clear();
        m_stepClock.start();
        // Both words go in one send. With nothing expected, onReceived() ignores what comes back,
        // and the restarted clock gives the console the full timeout to close.
        m_link->send(filewords::kFileSendedSucess + filewords::kEndProcess);
        return;
    }
    // Cleared before the send, so the answer is matched from its first byte.
    m_inbox.clear();
    m_stepClock.start();
    if (!m_replyTimer.isActive())
        m_replyTimer.start(m_options.timeoutMs);
    m_link->send(out);
}

void ReturningPc::onReceived(const QByteArray& bytes) {
    m_inbox += bytes;
    if (m_finished || m_expected.isEmpty())
        return;
    // Answers may arrive in pieces: a proper prefix of the expected word waits for more. Anything
    // that diverges, or reaches the expected length without matching, fails, so an answer followed
    // by stray bytes in the same read also fails.
    if (m_inbox == m_expected) {
        onAnswered();
    } else if (m_inbox.size() >= m_expected.size() || !m_expected.startsWith(m_inbox)) {
        finishRun(QStringLiteral("%1: expected \"%2\", got \"%3\"")
                      .arg(phaseName(m_phase), QString::fromLatin1(m_expected),
                           store::printablePreview(m_inbox)));
    }
}

void ReturningPc::onAnswered() {
    emit replyTimed(m_phase, double(m_stepClock.nsecsElapsed()) / 1e6);
    const qint64 size = m_options.sizes.at(m_fileIndex);
    switch (m_step) {
    case Step::Offer:
        sendStep(Step::NameOffer);
        break;
    case Step::NameOffer:
        sendStep(Step::Name);
        break;
    case Step::Name:
        sendStep(Step::Open);
        break;
    case Step::Open:
        // An empty file has no blocks, so the open step is followed by the end word at once.
        sendStep(size > 0 ? Step::Take : Step::End);
        break;
    case Step::Take:
        sendStep(Step::Block);
        break;
    case Step::Block:
        sendStep(m_sent < size ? Step::Take : Step::End);
        break;
    case Step::End: {
        // Timed from beginFile(), so the figure covers the file's whole exchange, the words
        // included.
        const double ms = double(m_fileClock.nsecsElapsed()) / 1e6;
        emit replyTimed(Phase::ReturnFile, ms);
        emit fileReturned(SimReport::ReturnedFile{
            m_options.pcNumber, m_options.names.at(m_fileIndex), size, m_md5.result().toHex(), ms});
        // Advanced before the next file starts, so filesReturned() counts only files whose end
        // word was answered.
        ++m_fileIndex;
        if (m_fileIndex < m_options.sizes.size())
            beginFile();
        else
            sendStep(Step::Closing);
        break;
    }
    case Step::Closing:
        break;
    }
}

void ReturningPc::onClosed(const QString& error) {
    if (m_finished)
        return;
    const QString why = error.isEmpty() ? QStringLiteral("closed by the console") : error;
    // After EndProcess, a close is the expected answer and the run succeeds. With no link, the
    // connection never came up; otherwise it broke in the middle of the exchange.
    if (m_step == Step::Closing)
        finishRun(QString()); // the console's answer to EndProcess
    else if (!m_link)
        finishRun(QStringLiteral("cannot connect to %1:%2: %3")
                      .arg(m_options.host.toString())
                      .arg(m_options.port)
                      .arg(why));
    else
        finishRun(QStringLiteral("connection lost waiting for the %1 answer: %2")
                      .arg(phaseName(m_phase), why));
}

void ReturningPc::finishRun(const QString& failure) {
    if (m_finished)
        return;
    m_finished = true;
    m_failure = failure;
    // Signals are cut before the abort, so the abort cannot call back into this object. Because of
    // m_finished, finished is emitted once per run.
    m_replyTimer.stop();
    m_socket->disconnect(this);
    m_socket->abort();
    if (m_link) {
        m_link->disconnect(this);
        m_link->abort();
    }
    emit finished(this);
}
