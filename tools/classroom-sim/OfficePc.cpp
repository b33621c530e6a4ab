/*
 * Simulates one office-test student PC. It connects to the console from its own address, cuts the
 * incoming bytes into the console's bracketed messages and answers the greeting, the school name,
 * papers and computer-name queries. It moves from Connecting through LoggingIn to Ready. If it is
 * listening when the console drops it, it waits in Dropped and reconnects on the console's next
 * call. finish() ends it once, in Done or Failed, and emits finished().
 */
#include "OfficePc.h"

#include "store/TextCodec.h"

#include <QTcpSocket>

namespace {
// Only these keywords start a message; a '[' before any other text stays part of the current
// message.
const QByteArray kConsoleKeywords[] = {"ConnectionMode",     "SchoolName", "GetTestData", "PM",
                                       "ReportComputerName", "Error"};
const QString kOfficeMode = QStringLiteral("OA_CAI");
// A "[GetTestData] " that has not brought its six fields yet waits this long for the rest.
constexpr int kTailWaitMs = 500;
constexpr int kPaperFields = 6;

// Example: "[PM] hi" at 0 gives close = 0 + 1 + 2 = 3, where bytes[3] is ']', so true. A bare
// "[PM" without the ']' is not a start.
bool keywordAt(const QByteArray& bytes, qsizetype at) {
    for (const QByteArray& keyword : kConsoleKeywords) {
        const qsizetype close = at + 1 + keyword.size();
        if (close < bytes.size() && bytes[close] == ']' &&
            bytes.mid(at + 1, keyword.size()) == keyword)
            return true;
    }
    return false;
}

// Example: "[PM] hello there" gives "hello there"; a message with no blank gives an empty body.
QString bodyOf(const QString& message) {
    const qsizetype blank = message.indexOf(u' ');
    return blank < 0 ? QString() : message.mid(blank + 1);
}
} // namespace

OfficePc::OfficePc(const ScenarioConfig& config, int pcNumber, const TextCodec& codec,
                   QObject* parent)
    : QObject(parent), m_config(config), m_codec(codec),
      m_profile(StudentProfile::forPc(pcNumber, config.firstSession)),
      m_address(config.firstAddress.toIPv4Address() + static_cast<quint32>(pcNumber - 1)) {
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(config.timeoutMs);
    // One reply timer covers both waits, the greeting and the school name; the stage tells which
    // one ran out.
    connect(&m_replyTimer, &QTimer::timeout, this, [this] {
        finish(false, m_stage == Stage::Connecting ? QStringLiteral("no greeting from the console")
                                                   : QStringLiteral("no \"[SchoolName] \" reply"));
    });
    m_tailTimer.setSingleShot(true);
    m_tailTimer.setInterval(kTailWaitMs);
    // When the rest of a paper does not come, the held part is handled as it stands.
    connect(&m_tailTimer, &QTimer::timeout, this, [this] {
        const QByteArray tail = std::exchange(m_inbox, QByteArray());
        if (!tail.isEmpty())
            handle(m_codec.decode(tail));
    });
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this,
            [this] { sendMessage(m_config.officeMessage); });
    connect(&m_listener, &QTcpServer::newConnection, this, &OfficePc::onCall);
}

OfficePc::~OfficePc() {
    if (m_socket)
        m_socket->abort();
}

QString OfficePc::clientTag() const {
    return QStringList{m_profile.hostName, m_profile.id, m_profile.name, m_profile.className}.join(
        u',');
}

bool OfficePc::listen(QString* error) {
    // A negative port setting means the console's own port; port 0 means the PC does not listen,
    // and that counts as success.
    const int port = m_config.officeListenPort < 0 ? m_config.port : m_config.officeListenPort;
    if (port == 0)
        return true;
    if (m_listener.listen(m_address, static_cast<quint16>(port)))
        return true;
    *error = QStringLiteral("%1 cannot listen on port %2: %3")
                 .arg(m_address.toString())
                 .arg(port)
                 .arg(m_listener.errorString());
    return false;
}

void OfficePc::start() {
    connectToConsole();
}

void OfficePc::connectToConsole() {
    setStage(Stage::Connecting);
    // The old socket is disconnected before it is aborted, so its close does not reach onClosed()
    // and count as a drop.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_inbox.clear();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &OfficePc::onArrived);
    connect(m_socket, &QTcpSocket::disconnected, this, &OfficePc::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &OfficePc::onClosed);
    // Binding before connecting makes the console see the PC's own simulated address.
    if (!m_socket->bind(m_address, 0)) {
        finish(false, QStringLiteral("cannot bind %1: %2")
                          .arg(m_address.toString(), m_socket->errorString()));
        return;
    }
    // The clock and the reply timer start here, so greetingTimed measures connect plus greeting.
    m_clock.start();
    m_replyTimer.start();
    m_socket->connectToHost(m_config.host, m_config.port);
}

void OfficePc::onArrived() {
    m_tailTimer.stop();
    m_inbox += m_socket->readAll();
    // A message ends where the next one of the console's keywords begins; the last one ends
    // with the arrival, unless a paper has not brought all of its fields yet.
    QList<qsizetype> starts;
    // Example: "[PM] a[SchoolName] X" has starts 0 and 6, giving "[PM] a" and "[SchoolName] X".
    // Bytes before the first start are dropped with the cleared inbox.
    for (qsizetype at = m_inbox.indexOf('['); at >= 0; at = m_inbox.indexOf('[', at + 1)) {
        if (keywordAt(m_inbox, at))
            starts << at;
    }
    // Text with no keyword yet stays in the inbox until a later read brings one.
    if (starts.isEmpty())
        return;
    starts << m_inbox.size();
    QList<QByteArray> messages;
    for (qsizetype i = 0; i + 1 < starts.size(); ++i)
        messages << m_inbox.mid(starts[i], starts[i + 1] - starts[i]);
    m_inbox.clear();
    const QByteArray& last = messages.constLast();
    // A paper carries six '|'-separated fields. "[GetTestData] P1|a|b" has only 2 bars, fewer than
    // 5, so it is held and the tail timer waits for the rest.
    if (last.startsWith("[GetTestData]") && last.count('|') < kPaperFields - 1) {
        m_inbox = messages.takeLast();
        m_tailTimer.start();
    }
    for (const QByteArray& message : std::as_const(messages)) {
        handle(m_codec.decode(message));
        // Handling stops if the socket went away while the earlier messages were being handled.
        if (!m_socket)
            return;
    }
}

void OfficePc::handle(const QString& message) {
    const QString body = bodyOf(message);
    if (message.startsWith(QLatin1String("[ConnectionMode] LinkCondi="))) {
        m_replyTimer.stop();
        emit greetingTimed(double(m_clock.nsecsElapsed()) / 1e6);
        setStage(Stage::LoggingIn);
        // The mode goes first, then the comma-joined tag of host name, id, name and class.
        send(QStringLiteral("[EnterMode] ") + m_config.officeMode + u',' + clientTag());
        if (m_config.askSchool) {
            m_askedSchool = true;
            m_clock.start();
            m_replyTimer.start();
            send(QStringLiteral("[AskSchoolCod] "));
        } else {
            setStage(Stage::Ready);
        }
    } else if (message.startsWith(QLatin1String("[SchoolName] "))) {
        // A school name the PC did not ask for, or one that arrives after the wait, changes
        // nothing.
        if (!m_askedSchool)
            return;
        m_askedSchool = false;
        m_replyTimer.stop();
        emit schoolTimed(double(m_clock.nsecsElapsed()) / 1e6);
        setStage(Stage::Ready);
    } else if (message.startsWith(QLatin1String("[GetTestData] "))) {
        // The paper's first field is echoed back as the confirmation.
        const QString paper = body.section(u'|', 0, 0);
        send(QStringLiteral("[GetTestDataSuccess] ") + paper);
        ++m_result.papers;
        m_result.paperNumbers << paper;
        emit paperConfirmed(paper);
        // An expectPapers of 0 sets no limit, so the PC keeps confirming papers until it is
        // stopped.
        if (m_config.expectPapers > 0 && m_result.papers >= m_config.expectPapers)
            finish(true);
    } else if (message.startsWith(QLatin1String("[ReportComputerName] "))) {
        send(QStringLiteral("[ComputerName] ") + m_profile.hostName);
        ++m_result.namesReported;
    } else if (message.startsWith(QLatin1String("[PM] "))) {
        ++m_result.privateMessages;
        m_result.lastPrivateMessage = body;
    } else if (message.startsWith(QLatin1String("[Error] "))) {
        m_replyTimer.stop();
        m_result.refused = true;
        m_result.refusal = body;
        // A PC sent in another mode on purpose expects the refusal.
        finish(m_config.officeMode != kOfficeMode,
               QStringLiteral("refused by the console: ") + body);
    }
}

void OfficePc::onClosed() {
    // Both disconnected() and errorOccurred() lead here, so the second call finds m_socket null
    // and returns.
    if (isFinished() || !m_socket)
        return;
    m_replyTimer.stop();
    m_socket->disconnect(this);
    m_socket->deleteLater();
    m_socket = nullptr;
    if (m_listener.isListening()) {
        // The console may call back ("connect all"); until then the PC waits.
        setStage(Stage::Dropped);
        return;
    }
    finish(false, QStringLiteral("the console closed the connection"));
}

void OfficePc::onCall() {
    while (QTcpSocket* call = m_listener.nextPendingConnection()) {
        ++m_result.calls;
        // A call's data is read and discarded; only the call itself matters.
        connect(call, &QTcpSocket::readyRead, call, [call] { call->readAll(); });
        connect(call, &QTcpSocket::disconnected, call, &QObject::deleteLater);
        m_calls << call;
    }
    // Only a dropped PC reconnects. connectToConsole() moves it to Connecting, so further calls
    // made while it connects do not start another connection.
    if (m_stage == Stage::Dropped) {
        ++m_result.reconnects;
        connectToConsole();
    }
}

void OfficePc::sendMessage(const QString& text) {
    // A message due while the PC is not connected is not sent, and messageSent stays false.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    send(QStringLiteral("[Message] ") + text);
    m_result.messageSent = true;
}

void OfficePc::send(const QString& text) {
    if (!m_socket)
        return;
    m_socket->write(m_codec.encode(text));
    m_socket->flush();
}

void OfficePc::stop() {
    if (isFinished())
        return;
    // A PC that is stopped counts as done only if it expects nothing more.
    if (expectsMore())
        finish(false, QStringLiteral("interrupted before the end"));
    else
        finish(true);
}

bool OfficePc::expectsMore() const {
    // Without a paper count, being logged in (Ready) or waiting for a call (Dropped) is enough.
    if (m_config.expectPapers > 0)
        return m_result.papers < m_config.expectPapers;
    return m_stage != Stage::Ready && m_stage != Stage::Dropped;
}

void OfficePc::finish(bool ok, const QString& failure) {
    if (isFinished())
        return;
    m_replyTimer.stop();
    m_messageTimer.stop();
    // The failure text is kept only for a failure, so a PC that succeeds reports none.
    if (!ok)
        m_result.failure = failure;
    setStage(ok ? Stage::Done : Stage::Failed);
    emit finished(this);
}

void OfficePc::setStage(Stage stage) {
    // A PC that is done stays done; it still answers what the console sends (a school name that
    // arrives after its paper, a computer-name query).
    if (stage == m_stage || isFinished())
        return;
    const Stage from = m_stage;
    m_stage = stage;
    // The message timer is armed on reaching Ready, and again after each reconnect until the
    // message has gone. A messagePcs of 0 means every PC sends; a value of 3 means only PCs 1 to 3
    // do.
    if (stage == Stage::Ready && !m_result.messageSent && !m_config.officeMessage.isEmpty() &&
        (m_config.messagePcs == 0 || m_profile.pcNumber <= m_config.messagePcs))
        m_messageTimer.start(m_config.messageDelayMs);
    emit stageChanged(from, stage);
}
