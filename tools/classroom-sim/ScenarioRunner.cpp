/*
 * Builds and runs a classroom in which each PC plays up to three roles. The roles are the control
 * channel (a SimulatedPc), receiving dispatched files (a ReceivingPc) and returning files (a
 * ReturningPc). A ReturningPc is made for a PC once it has handed in, or at the start when there
 * is no control channel. Each PC's state holds how many roles it still has and its first failure;
 * roleDone() counts the roles down and reports the PC ended when the last one finishes. Replies
 * and file figures go into m_report as they arrive.
 */
#include "ScenarioRunner.h"

#include "ReturnContent.h"

ScenarioRunner::ScenarioRunner(const ScenarioConfig& config, QObject* parent)
    : ClassroomRunner(config, SimulatedPc::kStageCount, parent) {}

ScenarioRunner::~ScenarioRunner() {
    // The PCs use the codec: they go first.
    qDeleteAll(m_pcs);
    // Receivers and returners are made without a parent, so they are freed here. Returner slots
    // that were never filled are null, and deleting a null pointer does nothing.
    qDeleteAll(m_receivers);
    qDeleteAll(m_returners);
}

bool ScenarioRunner::createPcs(QString* error) {
    const ScenarioConfig& config = this->config();
    QStringList roleNames;
    if (config.control)
        roleNames << QStringLiteral("%1 %2").arg(
            config.test ? QStringLiteral("test") : QStringLiteral("practice"), config.subject);
    if (!config.receiveDir.isEmpty())
        roleNames << QStringLiteral("receiving on port %1").arg(config.studentPort);
    if (!config.returnSizes.isEmpty())
        roleNames << QStringLiteral("returning %1 files to port %2")
                         .arg(config.returnSizes.size())
                         .arg(config.filesPort);
    m_report.description = QStringLiteral("classroom-sim: %1 PCs from %2, %3, console %4:%5 (%6)")
                               .arg(config.count)
                               .arg(config.firstAddress.toString(),
                                    roleNames.join(QStringLiteral(", ")), config.host.toString())
                               .arg(config.port)
                               .arg(QString::fromLatin1(config.encoding));

    const bool receiving = !config.receiveDir.isEmpty();
    const bool returning = !config.returnSizes.isEmpty();
    // Receiving counts as a role of its own when it has an end, or when it is all a PC does.
    const bool receiveRole =
        receiving && (config.expectFiles > 0 || (!config.control && !returning));
    // For example, with control on, receiveDir set, expectFiles 0 and files to return, receiving
    // is not a role, and each PC has two roles: handing in and returning. With receiving alone, it
    // is the only role, and stopPcs() ends it.
    const int roles = (config.control ? 1 : 0) + (returning ? 1 : 0) + (receiveRole ? 1 : 0);
    m_pcs.reserve(static_cast<size_t>(config.count));
    for (int number = 1; number <= config.count; ++number) {
        auto* pc = new SimulatedPc(config, number, codec());
        connect(
            pc, &SimulatedPc::stageChanged, this,
            [this](SimulatedPc::Stage from, SimulatedPc::Stage to) { countStageChange(from, to); });
        connect(pc, &SimulatedPc::finished, this, &ScenarioRunner::onPcFinished);
        connect(pc, &SimulatedPc::replyTimed, this,
                [this](Phase phase, double ms) { m_report.stats(phase).add(ms); });
        m_pcs.push_back(pc);
        // Kept parallel to m_pcs: index i is PC number i + 1.
        m_states.push_back(PcState{roles, QString()});
    }
    m_returners.resize(m_pcs.size(), nullptr);
    // Receivers are set up after every PC exists, because they take the PCs' addresses. The first
    // one that cannot listen fails the setup, and those already made are freed by the destructor.
    return !receiving || startReceivers(error);
}

bool ScenarioRunner::startReceivers(QString* error) {
    const ScenarioConfig& config = this->config();
    m_studentPort = config.studentPort;
    const DispatchReceiver::Options options{QString(), config.receiveSettleMs, config.timeoutMs,
                                            config.receiveReplyDelayMs};
    for (size_t i = 0; i < m_pcs.size(); ++i) {
        auto* receiver = new ReceivingPc(m_pcs[i]->address(), config.receiveDir, codec(), options);
        m_receivers.push_back(receiver);
        if (!receiver->listen(m_studentPort, error))
            return false;
        // Each PC listens on its own address, so all of them can share one port number.
        m_studentPort = receiver->port(); // a free port taken by the first PC serves them all
        const int index = static_cast<int>(i);
        connect(receiver, &ReceivingPc::fileStored, this,
                [this, index](const QString&, qint64 bytes, double ms) {
                    onFileReceived(index, bytes, ms);
                });
        connect(receiver, &ReceivingPc::failed, this, [this, index](const QString& reason) {
            ++m_report.receiveFailures;
            m_report.addFailure(
                QStringLiteral("%1 receiving: %2")
                    .arg(m_pcs[static_cast<size_t>(index)]->profile().hostName, reason));
        });
    }
    return true;
}

QString ScenarioRunner::readyLine() const {
    if (m_receivers.empty())
        return QString();
    // The PC addresses are given as a range from the first to the last, with the port they share.
    return QStringLiteral("receiving on %1-%2 port %3")
        .arg(m_receivers.front()->address().toString(), m_receivers.back()->address().toString())
        .arg(m_studentPort);
}

void ScenarioRunner::createReturner(int index) {
    const ScenarioConfig& config = this->config();
    const SimulatedPc* pc = m_pcs[static_cast<size_t>(index)];
    ReturningPc::Options options;
    options.local = pc->address();
    options.host = config.host;
    options.port = config.filesPort;
    options.sizes = config.returnSizes;
    // The seat folder and file names come from the same profile the control channel uses.
    options.seatFolder = pc->profile().testNum;
    for (int file = 1; file <= config.returnSizes.size(); ++file)
        options.names << ReturnContent::fileName(pc->profile(), file);
    options.seed = config.seed;
    // Numbered the way the PCs are, so the bytes match what ReturnContent rebuilds for this PC.
    options.pcNumber = index + 1;
    options.timeoutMs = config.timeoutMs;
    auto* returner = new ReturningPc(options, codec());
    m_returners[static_cast<size_t>(index)] = returner;
    connect(returner, &ReturningPc::started, this, [this] {
        // Only the first returner of the whole run to start sets this, while it is still negative.
        // So returnWallMs spans from the first return anywhere to the latest file returned.
        if (m_firstReturnNs < 0)
            m_firstReturnNs = elapsedNs();
    });
    connect(returner, &ReturningPc::replyTimed, this,
            [this](Phase phase, double ms) { m_report.stats(phase).add(ms); });
    connect(returner, &ReturningPc::fileReturned, this,
            [this](const SimReport::ReturnedFile& file) {
                m_report.returned << file;
                m_report.bytesReturned += file.size;
                m_report.returnWallMs = double(elapsedNs() - m_firstReturnNs) / 1e6;
            });
    connect(returner, &ReturningPc::finished, this,
            [this, index](ReturningPc* r) { onReturnerFinished(index, r); });
    returner->start();
}

void ScenarioRunner::startPc(int index) {
    // With the control channel, the returner waits for the hand-in in onPcFinished(). With neither
    // control nor files to return, nothing starts here and the PC only receives.
    if (config().control)
        m_pcs[static_cast<size_t>(index)]->start();
    else if (!config().returnSizes.isEmpty())
        createReturner(index);
}

void ScenarioRunner::stopPcs() {
    const ScenarioConfig& config = this->config();
    // Receiving with no file count, no control channel and nothing to return has no end of its
    // own, so stopping it counts as its normal end, not as a failure.
    const bool openEndedReceive = !config.receiveDir.isEmpty() && config.expectFiles == 0 &&
                                  !config.control && config.returnSizes.isEmpty();
    for (size_t i = 0; i < m_states.size(); ++i) {
        PcState& state = m_states[i];
        if (state.rolesLeft == 0)
            continue;
        // However many roles were left, one call ends the PC, and a failure recorded earlier stays
        // ahead of the interruption.
        state.rolesLeft = 1;
        roleDone(static_cast<int>(i),
                 openEndedReceive ? QString() : QStringLiteral("interrupted before the end"));
    }
}

void ScenarioRunner::onPcFinished(SimulatedPc* pc) {
    const SimulatedPc::Result& result = pc->result();
    m_report.repliesExpected += result.repliesExpected;
    m_report.repliesReceived += result.repliesReceived;
    m_report.updatesSent += result.updatesSent;
    if (result.handedIn) {
        ++m_report.handedIn;
        m_report.scoreSum += pc->score().score;
    }
    if (result.misbehaved)
        ++m_report.misbehaved;
    if (result.closedByConsole)
        ++m_report.closedByConsole;
    // Profile numbers start at 1, so PC n sits at index n - 1.
    const int index = pc->profile().pcNumber - 1;
    const bool done = pc->stage() == SimulatedPc::Stage::Done;
    roleDone(index, done ? QString() : result.failure);
    // Without files to return, the control role was the last one. Once the run is completed, no
    // new returner is started.
    if (config().returnSizes.isEmpty() || isCompleted())
        return;
    // A failed PC's return role ends with no failure of its own, because roleDone() already
    // recorded the PC's failure above and only the first one is kept.
    if (done)
        createReturner(index);
    else
        roleDone(index, QString()); // nothing to return without a hand-in
}

void ScenarioRunner::onReturnerFinished(int index, ReturningPc* returner) {
    roleDone(index, returner->succeeded()
                        ? QString()
                        : QStringLiteral("returning files: ") + returner->failure());
}

void ScenarioRunner::onFileReceived(int index, qint64 bytes, double ms) {
    ++m_report.filesReceived;
    m_report.bytesReceived += bytes;
    m_report.stats(Phase::ReceiveFile).add(ms);
    // Checked with ==, so the role ends on exactly the expectFiles-th file. With expectFiles 0,
    // receiving never ends a role here.
    if (config().expectFiles > 0 &&
        m_receivers[static_cast<size_t>(index)]->filesReceived() == config().expectFiles)
        roleDone(index, QString());
}

void ScenarioRunner::roleDone(int index, const QString& failure) {
    PcState& state = m_states[static_cast<size_t>(index)];
    // Events that arrive after the PC has ended, such as a late file or a returner finishing after
    // stopPcs(), are ignored.
    if (state.rolesLeft == 0)
        return;
    // Only the first non-empty failure is kept. For example, with two roles, the control channel
    // fails with a reason and then the return role ends cleanly: rolesLeft goes 2, 1, 0, and the
    // PC ends failed with that first reason.
    if (state.failure.isEmpty())
        state.failure = failure;
    if (--state.rolesLeft > 0)
        return;
    const SimulatedPc* pc = m_pcs[static_cast<size_t>(index)];
    pcEnded(state.failure.isEmpty(), pc->profile().hostName, pc->address(), state.failure);
}

QString ScenarioRunner::progress() const {
    QString line;
    // Stage counts are shown only when the control channel runs, since only SimulatedPc changes
    // stages.
    if (config().control)
        line += QStringLiteral(" waiting %1, connecting %2, logging in %3, working %4, "
                               "handing in %5, handed in %6, done %7, failed %8;")
                    .arg(inStage(SimulatedPc::Stage::Waiting))
                    .arg(inStage(SimulatedPc::Stage::Connecting))
                    .arg(inStage(SimulatedPc::Stage::LoggingIn))
                    .arg(inStage(SimulatedPc::Stage::Working))
                    .arg(inStage(SimulatedPc::Stage::HandingIn))
                    .arg(inStage(SimulatedPc::Stage::HandedIn))
                    .arg(inStage(SimulatedPc::Stage::Done))
                    .arg(inStage(SimulatedPc::Stage::Failed));
    if (!config().returnSizes.isEmpty())
        line += QStringLiteral(" files returned %1 (%2 bytes);")
                    .arg(m_report.returned.size())
                    .arg(m_report.bytesReturned);
    if (!config().receiveDir.isEmpty())
        line += QStringLiteral(" files received %1 (%2 bytes), broken %3;")
                    .arg(m_report.filesReceived)
                    .arg(m_report.bytesReceived)
                    .arg(m_report.receiveFailures);
    // PCs that have ended, out of the configured count, however many roles each had.
    return line + QStringLiteral(" PCs finished %1 of %2\n").arg(endedCount()).arg(config().count);
}
