/*
 * Drives one simulated student PC through the console protocol: connect, log in, send progress
 * updates, ask to hand in, send the score, optionally hold the connection, and then finish. Every
 * wait is an Expectation armed by expect(), which starts the reply timer, while arriving bytes
 * from the ControlLink trigger checkReply() to look for the awaited reply in the link's inbox and
 * then run the stored continuation that starts the next step. A PC chosen to misbehave first
 * performs its misbehaviour, then reconnects and runs the normal sequence with its latencies
 * timed. fail() is the single terminal error path, and it and finishRun() each emit finished() for
 * the PC.
 */
#include "SimulatedPc.h"

#include "store/TextCodec.h"

#include <QDateTime>

namespace {
// How long a PC that sent garbage watches for the console closing it before it reconnects.
// Pause between cutting a message short and reconnecting.
constexpr int kReconnectPauseMs = 100;
// Caps how much of the inbox is quoted in a failure message.
constexpr int kQuotedReplyBytes = 200;

// Keeps the text up to and including the first ']', e.g. "[X] rest" gives "[X]"; with no ']'
// indexOf gives -1, so the result is empty.
QString keywordOf(const QString& reply) {
    return reply.left(reply.indexOf(u']') + 1);
}
} // namespace

SimulatedPc::SimulatedPc(const ScenarioConfig& config, int pcNumber, const TextCodec& codec,
                         QObject* parent)
    : QObject(parent), m_config(config), m_codec(codec),
      m_profile(StudentProfile::forPc(pcNumber, config.firstSession)),
      m_random(config.seed * 7919u + static_cast<quint32>(pcNumber)),
      m_address(config.firstAddress.toIPv4Address() + static_cast<quint32>(pcNumber - 1)) {
    m_score = TypingScore::draw(m_random, config.scoreMin, config.scoreMax);
    // Only the lowest-numbered PCs, up to the configured count, misbehave.
    m_misbehavePending =
        config.misbehaviour != ScenarioConfig::Misbehaviour::None && pcNumber <= config.misbehavers;
    // The reply and hold timers fire once per wait, while the tick timer repeats for steady
    // reporting.
    m_replyTimer.setSingleShot(true);
    m_holdTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &SimulatedPc::onReplyTimeout);
    connect(&m_tickTimer, &QTimer::timeout, this, &SimulatedPc::onTick);
    connect(&m_holdTimer, &QTimer::timeout, this, &SimulatedPc::finishRun);
}

void SimulatedPc::start() {
    // Recorded at start, so a misbehaving PC counts as such whatever happens afterwards.
    m_result.misbehaved = m_misbehavePending;
    connectToConsole();
}

// Also used to reconnect after misbehaving; any earlier link is aborted before a new one is
// opened.
void SimulatedPc::connectToConsole() {
    setStage(Stage::Connecting);
    dropLink(false);
    m_link = new ControlLink({m_config.merge, m_config.splitBytes, m_config.splitGapMs}, this);
    connect(m_link, &ControlLink::arrived, this, &SimulatedPc::checkReply);
    connect(m_link, &ControlLink::closed, this, &SimulatedPc::onClosed);
    QString error;
    if (!m_link->open(m_address, m_config.host, m_config.port, &error)) {
        fail(error);
        return;
    }
    // Nothing is sent to obtain the greeting, so the wait is armed directly and timed from right
    // after open().
    expect(Phase::Connect, ClientMessages::greeting(), true, [this] {
        if (m_misbehavePending)
            misbehave();
        else
            login();
    });
}

void SimulatedPc::login() {
    setStage(Stage::LoggingIn);
    // The three login messages go out together and the reply is matched only by its keyword, since
    // its full text is not fixed.
    sendAndExpect({ClientMessages::systemSet(m_profile, false),
                   ClientMessages::systemSet(m_profile, true),
                   ClientMessages::enterMode(m_profile, m_config.subject)},
                  Phase::Login, ClientMessages::loginKeyword(), false, [this] { startWork(); });
}

void SimulatedPc::startWork() {
    setStage(Stage::Working);
    const bool fixedCount = m_config.durationMs == 0;
    // Without a duration the updates are a fixed count; with no interval or no updates they are
    // all bundled with the hand-in request, e.g. 3 updates become two progress reports and one
    // finished report, and 0 updates sends the request alone.
    if (fixedCount && (m_config.intervalMs == 0 || m_config.updates == 0)) {
        QStringList updates;
        for (int i = 0; i < m_config.updates; ++i)
            updates << nextUpdate(i == m_config.updates - 1);
        handIn(updates);
        return;
    }
    // Each PC starts its reports at its own moment inside the first interval, so that a steady
    // load is spread evenly rather than arriving in bursts.
    m_workClock.start();
    m_workMs = m_config.durationMs;
    // The work period is shortened by a random amount up to spreadMs, e.g. 60000 ms with a 5000 ms
    // spread ends somewhere between 55000 and 60000 ms.
    if (m_config.spreadMs > 0)
        m_workMs -= m_random.bounded(m_config.spreadMs + 1);
    m_tickTimer.start(static_cast<int>(m_random.bounded(m_config.intervalMs)) + 1);
}

void SimulatedPc::onTick() {
    // Only the first tick uses the random offset set in startWork(), so the configured interval is
    // restored here.
    if (m_tickTimer.interval() != m_config.intervalMs)
        m_tickTimer.setInterval(m_config.intervalMs);
    // The tick is skipped, not queued, while a probe reply is outstanding.
    if (m_expect.active)
        return; // a probe reply is still due
    // In count mode the tick that would send the last update hands in instead, e.g. with 5
    // updates, ticks send four reports and the fifth goes with the hand-in request.
    const bool last = m_config.durationMs > 0 ? m_workClock.elapsed() >= m_workMs
                                              : m_result.updatesSent + 1 >= m_config.updates;
    if (last) {
        m_tickTimer.stop();
        handIn({nextUpdate(true)});
        return;
    }
    const QString update = nextUpdate(false);
    ++m_ticks;
    // Every probeEvery-th report carries a CheckUserExit whose reply is timed; the empty
    // continuation leaves the PC working and ticking.
    if (m_config.probeEvery > 0 && m_ticks % m_config.probeEvery == 0)
        sendAndExpect({update, ClientMessages::checkUserExit()}, Phase::Probe,
                      ClientMessages::userFound(), true, {});
    else
        m_link->send(encodeAll({update}));
}

// Any pending updates precede the hand-in request in the same send, and the handshake is timed
// from the end of that send.
void SimulatedPc::handIn(QStringList leading) {
    setStage(Stage::HandingIn);
    leading << ClientMessages::readyToSendScore(m_config.test);
    sendAndExpect(leading, Phase::Handshake, ClientMessages::allowScore(), true,
                  [this] { sendScore(); });
}

void SimulatedPc::sendScore() {
    // The paper code is the subject followed by the paper number zero-padded to four digits, e.g.
    // paper 7 gives "0007".
    const QString paper =
        m_config.subject + QStringLiteral("%1").arg(m_config.paper, 4, 10, QLatin1Char('0'));
    const QDateTime now = QDateTime::currentDateTime();
    const QString record =
        m_config.test
            ? ClientMessages::testRecord(m_profile, m_config.subject, paper, m_score, now)
            : ClientMessages::practiceRecord(m_profile, m_config.subject, paper, m_score, now);
    sendAndExpect({ClientMessages::scoreMessage(record)}, Phase::Score,
                  ClientMessages::scoreReceived(), true, [this] { handedIn(); });
}

void SimulatedPc::handedIn() {
    m_result.handedIn = true;
    setStage(Stage::HandedIn);
    // During the hold, a console close also ends the run through onClosed().
    if (m_config.holdMs > 0)
        m_holdTimer.start(m_config.holdMs);
    else
        finishRun();
}

void SimulatedPc::finishRun() {
    dropLink(true);
    setStage(Stage::Done);
    emit finished(this);
}

void SimulatedPc::misbehave() {
    m_misbehaving = true;
    m_link->send(encodeAll({ClientMessages::systemSet(m_profile, false)}));
    // A normal message goes first, so the console has a known client before the bad bytes arrive.
    switch (m_config.misbehaviour) {
    case ScenarioConfig::Misbehaviour::Garbage:
        // The console closes at once; the watch only ends a run whose console never does.
        m_link->writeRaw(garbage());
        m_replyTimer.start(m_config.timeoutMs);
        break;
    case ScenarioConfig::Misbehaviour::Oversize: {
        // A message that never ends: the console has to give up on it and close.
        QByteArray huge = encode(ClientMessages::updateState(m_profile, QString()));
        // The rest of the message is filled with 'x' up to the configured size, with no end.
        huge.append(m_config.oversizeBytes - huge.size(), 'x');
        m_link->writeRaw(huge);
        m_replyTimer.start(m_config.timeoutMs);
        break;
    }
    case ScenarioConfig::Misbehaviour::Disconnect: {
        const QByteArray enter = encode(ClientMessages::enterMode(m_profile, m_config.subject));
        // Half of a login message is sent and the link is closed; the short timer then ends the
        // misbehaviour in onReplyTimeout() and reconnects.
        m_link->writeRaw(enter.left(enter.size() / 2));
        dropLink(true);
        m_replyTimer.start(kReconnectPauseMs);
        break;
    }
    case ScenarioConfig::Misbehaviour::None:
        break;
    }
}

// Clearing both flags makes the reconnection log in normally and lets its replies be timed.
void SimulatedPc::endMisbehaviour() {
    m_misbehaving = false;
    m_misbehavePending = false;
    connectToConsole();
}

// Arming the wait in the send-completion callback means a reply that arrives earlier stays in the
// inbox and is found by expect()'s immediate check.
void SimulatedPc::sendAndExpect(const QStringList& messages, Phase phase, const QString& reply,
                                bool exact, std::function<void()> then) {
    // The clock starts when the last byte has gone out: the console cannot answer earlier.
    m_link->send(encodeAll(messages), [this, phase, reply, exact, then = std::move(then)] {
        expect(phase, reply, exact, then);
    });
}

void SimulatedPc::expect(Phase phase, const QString& reply, bool exact,
                         std::function<void()> then) {
    m_expect.active = true;
    m_expect.phase = phase;
    // For a fixed reply the search key is its bracketed keyword and the whole text is compared
    // afterwards; otherwise the given text is the key and nothing more is checked.
    m_expect.keyword = encode(exact ? keywordOf(reply) : reply);
    m_expect.exact = exact ? encode(reply) : QByteArray();
    m_expect.then = std::move(then);
    ++m_result.repliesExpected;
    m_expectClock.start();
    m_replyTimer.start(m_config.timeoutMs);
    // The reply may already be buffered, for instance when it arrived before the send completed.
    checkReply();
}

void SimulatedPc::checkReply() {
    if (!m_expect.active || !m_link)
        return;
    QByteArray& inbox = m_link->inbox();
    // The keyword may sit anywhere in the inbox; any bytes before it are discarded along with the
    // reply.
    const qsizetype at = inbox.indexOf(m_expect.keyword);
    if (at < 0) {
        // Without the expected keyword, a refusal anywhere in the inbox fails the step at once
        // instead of waiting for the timeout.
        for (const QString& refusal : ClientMessages::refusalKeywords()) {
            const qsizetype refused = inbox.indexOf(encode(refusal));
            if (refused >= 0) {
                fail(QStringLiteral("%1 refused: %2")
                         .arg(phaseName(m_expect.phase),
                              decode(inbox.mid(refused, kQuotedReplyBytes))));
                return;
            }
        }
        return;
    }
    qsizetype end = at + m_expect.keyword.size();
    if (!m_expect.exact.isEmpty()) {
        if (inbox.size() - at < m_expect.exact.size())
            return; // the rest of the reply is still on its way
        if (inbox.mid(at, m_expect.exact.size()) != m_expect.exact) {
            fail(QStringLiteral("%1: unexpected reply \"%2\"")
                     .arg(phaseName(m_expect.phase), decode(inbox.mid(at, kQuotedReplyBytes))));
            return;
        }
        end = at + m_expect.exact.size();
    }
    inbox.remove(0, end);
    const double milliseconds = double(m_expectClock.nsecsElapsed()) / 1e6;
    m_replyTimer.stop();
    m_expect.active = false;
    ++m_result.repliesReceived;
    // Latencies of the connection that precedes a misbehaviour are counted as replies but are not
    // reported as timings.
    if (!m_misbehavePending)
        emit replyTimed(m_expect.phase, milliseconds);
    // The continuation is moved out before being called because it usually arms a new expectation
    // that overwrites m_expect.
    const std::function<void()> then = std::move(m_expect.then);
    m_expect.then = nullptr;
    if (then)
        then();
}

void SimulatedPc::onReplyTimeout() {
    // While misbehaving, the reply timer is a watch: for Oversize, expiry means the console never
    // closed; for the other kinds, it starts the reconnection.
    if (m_misbehaving) {
        if (m_config.misbehaviour == ScenarioConfig::Misbehaviour::Oversize)
            fail(QStringLiteral("the console kept the connection after a message of %1 bytes")
                     .arg(m_config.oversizeBytes));
        else
            endMisbehaviour();
        return;
    }
    // A timeout without an active wait is stale and is ignored.
    if (!m_expect.active)
        return;
    const QByteArray& inbox = m_link->inbox();
    fail(
        QStringLiteral("no %1 reply within %2 ms%3")
            .arg(phaseName(m_expect.phase))
            .arg(m_config.timeoutMs)
            .arg(inbox.isEmpty()
                     ? QString()
                     : QStringLiteral(" (got \"%1\")").arg(decode(inbox.left(kQuotedReplyBytes)))));
}

void SimulatedPc::onClosed(const QString& reason) {
    // When the console closes a misbehaving connection, that is the expected outcome; it is
    // recorded and the PC reconnects.
    if (m_misbehaving) {
        m_result.closedByConsole = true;
        m_replyTimer.stop();
        endMisbehaviour();
        return;
    }
    // After hand-in, a close by the console simply ends the run early.
    if (m_stage == Stage::HandedIn) {
        m_holdTimer.stop();
        finishRun();
        return;
    }
    // Failing to open the connection is reported differently from losing an established one.
    if (m_stage == Stage::Connecting && !m_link->wasConnected())
        fail(QStringLiteral("cannot connect: ") + reason);
    else if (m_expect.active)
        fail(QStringLiteral("connection lost waiting for the %1 reply: %2")
                 .arg(phaseName(m_expect.phase), reason));
    else
        fail(QStringLiteral("connection lost: ") + reason);
}

void SimulatedPc::fail(const QString& reason) {
    // Only the first failure or finish counts; later calls do nothing.
    if (isFinished())
        return;
    m_result.failure = reason;
    m_expect = Expectation();
    m_replyTimer.stop();
    m_tickTimer.stop();
    m_holdTimer.stop();
    dropLink(false);
    setStage(Stage::Failed);
    emit finished(this);
}

void SimulatedPc::dropLink(bool graceful) {
    if (!m_link)
        return;
    // Signals are cut before closing so the PC's own close does not come back through onClosed().
    m_link->disconnect(this);
    if (graceful) {
        m_link->closeGracefully();
    } else {
        m_link->abort();
        // The aborted link is deleted later, not at once, since this call may run from inside one
        // of its signal handlers.
        m_link->deleteLater();
    }
    m_link = nullptr;
}

void SimulatedPc::setStage(Stage stage) {
    // Only real transitions are emitted.
    if (stage == m_stage)
        return;
    const Stage from = m_stage;
    m_stage = stage;
    emit stageChanged(from, stage);
}

QString SimulatedPc::nextUpdate(bool finished) {
    const QStringList modules = ClientMessages::progressModules(m_config.test);
    // Progress modules cycle by the count sent so far, e.g. with three modules, reports 0, 1, 2
    // and 3 use modules 0, 1, 2 and 0; the finished module also counts as a sent update.
    const QString module = finished ? ClientMessages::finishedModule(m_config.test)
                                    : modules.at(m_result.updatesSent % modules.size());
    ++m_result.updatesSent;
    return ClientMessages::updateState(m_profile, module);
}

QByteArray SimulatedPc::encode(const QString& text) const {
    return m_codec.encode(text);
}

QList<QByteArray> SimulatedPc::encodeAll(const QStringList& texts) const {
    QList<QByteArray> encoded;
    for (const QString& text : texts)
        encoded << encode(text);
    return encoded;
}

QString SimulatedPc::decode(const QByteArray& bytes) const {
    return m_codec.decode(bytes);
}

QByteArray SimulatedPc::garbage() {
    QByteArray bytes;
    // The bytes come from the PC's seeded generator, so the same seed repeats the same garbage.
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(m_random.bounded(256));
    // Brackets that open no known keyword, and a known keyword with no blank after it.
    bytes += "[]";
    bytes += "[ ";
    bytes += "\xff\xfe[UpdateState]0101";
    return bytes;
}
