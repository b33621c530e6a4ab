#include "ReturnSession.h"

#include "ReturnHost.h"
#include "ReturnNames.h"
#include "ReturnService.h"
#include "TransferProtocol.h"

#include "shell/AppContext.h"
#include "store/ErrorLog.h"
#include "store/SqlError.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QSaveFile>
#include <QTcpSocket>

namespace {
const QString kDataArrivalModule = QStringLiteral("Wsk2_DataArrival_Err");

struct Message {
    QByteArray keyword;
    QByteArray parameters;
};

// The word a message starts with ("Word..." or "[Word]..."), letter case ignored.
std::optional<Message> parse(const QByteArray& message) {
    const bool bracketed = message.startsWith('[');
    const QByteArray body = bracketed ? message.mid(1) : message;
    const QByteArray lower = body.toLower();
    for (const QByteArray& keyword : transfer::returnKeywords()) {
        if (!lower.startsWith(keyword.toLower()))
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
    while (rest.startsWith(' '))
        rest.remove(0, 1);
    if (rest.startsWith('|') || rest.startsWith(','))
        rest.remove(0, 1);
    return rest;
}

// A student-sent text made fit for one log line.
QString shown(const QString& text) {
    QString line = text.left(80);
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text.size() > 80 ? line + QStringLiteral("…") : line;
}
} // namespace

ReturnSession::ReturnSession(QTcpSocket* socket, ReturnService& service, QObject* parent)
    : QObject(parent), m_service(service), m_socket(socket),
      m_ip(transfer::peerIp(socket->peerAddress())) {
    m_socket->setParent(this);
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &ReturnSession::onSettled);
    connect(m_socket, &QTcpSocket::readyRead, this, &ReturnSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ReturnSession::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ReturnSession::onSocketError);
}

ReturnSession::~ReturnSession() {
    m_socket->disconnect(this);
    discardFile();
}

void ReturnSession::start() {
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        QMetaObject::invokeMethod(this, &ReturnSession::onDisconnected, Qt::QueuedConnection);
        return;
    }
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &ReturnSession::onReadyRead, Qt::QueuedConnection);
}

void ReturnSession::onReadyRead() {
    const QByteArray bytes = m_socket->readAll();
    if (m_closing)
        return;
    m_framer.append(bytes);
    if (m_framer.buffered() > m_service.context().settings.bufferCap) {
        fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的資料超過緩衝上限"));
        return;
    }
    drain();
    if (m_framer.buffered() > 0 && !m_closing)
        m_settleTimer.start(m_service.context().settings.settleMs);
    else
        m_settleTimer.stop();
}

void ReturnSession::onSettled() {
    drain();
    if (m_closing)
        return;
    if (const std::optional<ReturnFramer::Item> item = m_framer.takeSettled())
        handle(*item);
    drain();
}

void ReturnSession::drain() {
    while (!m_closing) {
        const std::optional<ReturnFramer::Item> item = m_framer.takeReady();
        if (!item)
            return;
        handle(*item);
    }
}

void ReturnSession::handle(const ReturnFramer::Item& item) {
    if (item.isBlock) {
        writeBlock(item.bytes);
        return;
    }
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

void ReturnSession::handleMessage(const QByteArray& text) {
    const std::optional<Message> message = parse(text);
    if (!message)
        return; // not a message of this socket: ignored
    const QByteArray& word = message->keyword;
    const bool bare = message->parameters.trimmed().isEmpty();
    if (word == transfer::kOpenFileToWrite) {
        if (m_step == 2)
            openFile(message->parameters);
    } else if (word == transfer::kScoreSendFromClient) {
        fileScore(parameterList(message->parameters));
    } else if (word == transfer::kEnterMode) {
        enterMode(parameterList(message->parameters));
    } else if (!bare) {
        return; // a parameterless word followed by something else: not ours
    } else if (word == transfer::kSendFile) {
        discardFile();
        m_step = 0;
        m_framer.setMode(ReturnFramer::Mode::Text);
        reply(transfer::kAcceptFile);
    } else if (word == transfer::kSendFileName) {
        discardFile();
        m_step = 1;
        m_framer.setMode(ReturnFramer::Mode::Name);
        reply(transfer::kAcceptFileName);
    } else if (word == transfer::kCommandTake) {
        if (m_step == 3) {
            m_framer.setMode(ReturnFramer::Mode::Block);
            reply(transfer::kGetCommandTake);
        }
    } else if (word == transfer::kTheEnd) {
        if (m_step == 3)
            finishFile();
    } else if (word == transfer::kClientReadyToSendScoreFile) {
        if (m_service.host().returnFilesRequested())
            reply(transfer::kWaiting);
    } else if (word == transfer::kFileSendedSucess) {
        markFilesSent();
    } else if (word == transfer::kEndProcess) {
        m_closing = true;
        m_socket->disconnectFromHost();
    }
    // "Can_I_Sending_Now?" needs nothing.
}

void ReturnSession::handleName(const QByteArray& raw) {
    const QString name = m_service.codec().decode(raw);
    QString why;
    if (!transfer::isSafeReturnName(name, &why)) {
        fail(QStringLiteral("學生電腦 IP=") + m_ip + QStringLiteral(" 傳送的檔案名稱不安全（") +
             why + QStringLiteral("）：") + shown(name));
        return;
    }
    m_fileName = name;
    m_step = 2;
    m_framer.setMode(ReturnFramer::Mode::Text);
    reply(transfer::kGetFileName);
}

void ReturnSession::openFile(const QByteArray& parameters) {
    QString subFolder;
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
    auto file = std::make_unique<QSaveFile>(QDir(folder).filePath(m_fileName));
    if (!file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(file->fileName()) +
             QStringLiteral("：") + file->errorString());
        return;
    }
    m_file = std::move(file);
    m_subFolder = subFolder;
    m_folder = folder;
    m_step = 3;
    reply(transfer::kReadyToAccept);
}

void ReturnSession::writeBlock(const QByteArray& bytes) {
    if (m_step != 3 || !m_file)
        return;
    if (m_file->write(bytes) != bytes.size()) {
        fail(QStringLiteral("無法寫入檔案：") + QDir::toNativeSeparators(m_file->fileName()) +
             QStringLiteral("：") + m_file->errorString());
        return;
    }
    reply(transfer::kGetBinaryData);
}

void ReturnSession::finishFile() {
    const QString path = m_file->fileName();
    if (!m_file->commit()) {
        const QString error = m_file->errorString();
        m_file.reset();
        fail(QStringLiteral("無法完成檔案：") + QDir::toNativeSeparators(path) +
             QStringLiteral("：") + error);
        return;
    }
    m_file.reset();
    m_step = 0;
    m_service.overwrites().fileLanded(m_folder, seatForRecord(), m_fileName, m_ip);
    reply(transfer::kTheEnd);
    emit m_service.fileReceived(m_ip, path);
}

QString ReturnSession::seatForRecord() const {
    if (!m_subFolder.isEmpty())
        return m_subFolder;
    try {
        return m_service.pcTable().testNumOf(m_ip);
    } catch (const SqlError&) {
        return QString();
    }
}

void ReturnSession::fileScore(const QByteArray& parameters) {
    const QStringList fields = m_service.codec().decode(parameters).split(QLatin1Char('|'));
    try {
        const ScoreFiling::Record record = m_service.scores().checkReturnedTest(m_ip, fields);
        if (const std::optional<ProtocolFailure> failure =
                m_service.scores().store({record}).first()) {
            fail(failure->reason);
            return;
        }
    } catch (const ProtocolFailure& failure) {
        fail(failure.reason);
        return;
    }
    emit m_service.tablesChanged();
    reply(m_service.host().returnFilesRequested() ? transfer::kScoreDataReceive
                                                  : transfer::kCloseSending);
}

void ReturnSession::enterMode(const QByteArray& parameters) {
    const QStringList fields = m_service.codec().decode(parameters).split(QLatin1Char(','));
    QString error;
    if (!m_service.host().registerStudent(fields, m_ip, &error)) {
        fail(error);
        return;
    }
    reply(transfer::kEnterSeccess);
}

void ReturnSession::markFilesSent() {
    try {
        m_service.pcTable().setFilesReturned(m_ip);
    } catch (const SqlError& error) {
        fail(error.text());
        return;
    }
    emit m_service.tablesChanged();
}

void ReturnSession::reply(const QByteArray& bytes) {
    m_socket->write(bytes);
}

void ReturnSession::fail(const QString& reason) {
    ErrorLog(m_service.context().settings)
        .write(kDataArrivalModule, reason, QStringLiteral("0"), QStringLiteral("無"));
    discardFile();
    m_closing = true;
    m_settleTimer.stop();
    m_framer.clear();
    m_socket->disconnectFromHost();
}

void ReturnSession::discardFile() {
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    if (m_step == 3)
        m_step = 0;
}

void ReturnSession::onDisconnected() {
    if (m_closed)
        return;
    m_closed = true;
    m_closing = true;
    m_settleTimer.stop();
    discardFile();
    emit closed();
    deleteLater();
}

void ReturnSession::onSocketError(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // the student's normal goodbye
    // The file socket that accepted the connection logs the error and listens again.
    discardFile();
    m_closing = true;
    m_socket->abort();
    onDisconnected();
}
