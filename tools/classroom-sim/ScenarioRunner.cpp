#include "ScenarioRunner.h"

#include "ReturnContent.h"

#include "store/TextCodec.h"

#include <cstdio>

namespace {
int stageIndex(SimulatedPc::Stage stage) {
    return static_cast<int>(stage);
}
} // namespace

ScenarioRunner::ScenarioRunner(const ScenarioConfig& config, QObject* parent)
    : QObject(parent), m_config(config) {
    m_staggerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_staggerTimer, &QTimer::timeout, this, &ScenarioRunner::startNextPc);
    connect(&m_progressTimer, &QTimer::timeout, this, &ScenarioRunner::printProgress);
}

ScenarioRunner::~ScenarioRunner() {
    // The PCs use the codec: they go first.
    qDeleteAll(m_pcs);
    qDeleteAll(m_receivers);
    qDeleteAll(m_returners);
}

bool ScenarioRunner::start(QString* error) {
    m_codec = std::make_unique<TextCodec>(m_config.encoding);
    if (!m_codec->isValid()) {
        *error = QStringLiteral("unknown encoding: ") + QString::fromLatin1(m_config.encoding);
        return false;
    }
    QStringList roleNames;
    if (m_config.control)
        roleNames << QStringLiteral("%1 %2").arg(
            m_config.test ? QStringLiteral("test") : QStringLiteral("practice"), m_config.subject);
    if (!m_config.receiveDir.isEmpty())
        roleNames << QStringLiteral("receiving on port %1").arg(m_config.studentPort);
    if (!m_config.returnSizes.isEmpty())
        roleNames << QStringLiteral("returning %1 files to port %2")
                         .arg(m_config.returnSizes.size())
                         .arg(m_config.filesPort);
    m_report.pcs = m_config.count;
    m_report.description = QStringLiteral("classroom-sim: %1 PCs from %2, %3, console %4:%5 (%6)")
                               .arg(m_config.count)
                               .arg(m_config.firstAddress.toString(),
                                    roleNames.join(QStringLiteral(", ")), m_config.host.toString())
                               .arg(m_config.port)
                               .arg(QString::fromLatin1(m_config.encoding));

    const bool receiving = !m_config.receiveDir.isEmpty();
    const bool returning = !m_config.returnSizes.isEmpty();
    // Receiving counts as a role of its own when it has an end, or when it is all a PC does.
    const bool receiveRole =
        receiving && (m_config.expectFiles > 0 || (!m_config.control && !returning));
    const int roles = (m_config.control ? 1 : 0) + (returning ? 1 : 0) + (receiveRole ? 1 : 0);
    m_pcs.reserve(static_cast<size_t>(m_config.count));
    for (int number = 1; number <= m_config.count; ++number) {
        auto* pc = new SimulatedPc(m_config, number, *m_codec);
        connect(pc, &SimulatedPc::stageChanged, this, &ScenarioRunner::onStageChanged);
        connect(pc, &SimulatedPc::finished, this, &ScenarioRunner::onPcFinished);
        connect(pc, &SimulatedPc::replyTimed, this,
                [this](Phase phase, double ms) { m_report.stats(phase).add(ms); });
        m_pcs.push_back(pc);
        m_states.push_back(PcState{roles, QString()});
    }
    m_returners.resize(m_pcs.size(), nullptr);
    if (receiving && !startReceivers(error))
        return false;

    m_stageCounts[stageIndex(SimulatedPc::Stage::Waiting)] = m_config.count;
    m_wall.start();
    if (m_config.progressMs > 0)
        m_progressTimer.start(m_config.progressMs);
    if (m_config.staggerMs == 0) {
        while (m_started < m_pcs.size())
            startNextPc();
    } else {
        startNextPc();
        m_staggerTimer.start(m_config.staggerMs);
    }
    return true;
}

bool ScenarioRunner::startReceivers(QString* error) {
    m_studentPort = m_config.studentPort;
    const DispatchReceiver::Options options{QString(), m_config.receiveSettleMs, m_config.timeoutMs,
                                            m_config.receiveReplyDelayMs};
    for (size_t i = 0; i < m_pcs.size(); ++i) {
        auto* receiver =
            new ReceivingPc(m_pcs[i]->address(), m_config.receiveDir, *m_codec, options);
        m_receivers.push_back(receiver);
        if (!receiver->listen(m_studentPort, error))
            return false;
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

QString ScenarioRunner::receiveDescription() const {
    if (m_receivers.empty())
        return QString();
    return QStringLiteral("receiving on %1-%2 port %3")
        .arg(m_receivers.front()->address().toString(), m_receivers.back()->address().toString())
        .arg(m_studentPort);
}

void ScenarioRunner::createReturner(int index) {
    const SimulatedPc* pc = m_pcs[static_cast<size_t>(index)];
    ReturningPc::Options options;
    options.local = pc->address();
    options.host = m_config.host;
    options.port = m_config.filesPort;
    options.sizes = m_config.returnSizes;
    options.seatFolder = pc->profile().testNum;
    for (int file = 1; file <= m_config.returnSizes.size(); ++file)
        options.names << ReturnContent::fileName(pc->profile(), file);
    options.seed = m_config.seed;
    options.pcNumber = index + 1;
    options.timeoutMs = m_config.timeoutMs;
    auto* returner = new ReturningPc(options, *m_codec);
    m_returners[static_cast<size_t>(index)] = returner;
    connect(returner, &ReturningPc::started, this, [this] {
        if (m_firstReturnNs < 0)
            m_firstReturnNs = m_wall.nsecsElapsed();
    });
    connect(returner, &ReturningPc::replyTimed, this,
            [this](Phase phase, double ms) { m_report.stats(phase).add(ms); });
    connect(returner, &ReturningPc::fileReturned, this,
            [this](const SimReport::ReturnedFile& file) {
                m_report.returned << file;
                m_report.bytesReturned += file.size;
                m_report.returnWallMs = double(m_wall.nsecsElapsed() - m_firstReturnNs) / 1e6;
            });
    connect(returner, &ReturningPc::finished, this,
            [this, index](ReturningPc* r) { onReturnerFinished(index, r); });
    returner->start();
}

void ScenarioRunner::startNextPc() {
    if (m_started >= m_pcs.size()) {
        m_staggerTimer.stop();
        return;
    }
    const int index = static_cast<int>(m_started++);
    if (m_config.control)
        m_pcs[static_cast<size_t>(index)]->start();
    else if (!m_config.returnSizes.isEmpty())
        createReturner(index);
}

void ScenarioRunner::interrupt() {
    if (m_completed)
        return;
    m_staggerTimer.stop();
    const bool openEndedReceive = !m_config.receiveDir.isEmpty() && m_config.expectFiles == 0 &&
                                  !m_config.control && m_config.returnSizes.isEmpty();
    for (size_t i = 0; i < m_states.size(); ++i) {
        PcState& state = m_states[i];
        if (state.rolesLeft == 0)
            continue;
        state.rolesLeft = 1;
        roleDone(static_cast<int>(i),
                 openEndedReceive ? QString() : QStringLiteral("interrupted before the end"));
    }
    complete();
}

void ScenarioRunner::onStageChanged(SimulatedPc::Stage from, SimulatedPc::Stage to) {
    --m_stageCounts[stageIndex(from)];
    ++m_stageCounts[stageIndex(to)];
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
    const int index = pc->profile().pcNumber - 1;
    const bool done = pc->stage() == SimulatedPc::Stage::Done;
    roleDone(index, done ? QString() : result.failure);
    if (m_config.returnSizes.isEmpty() || m_completed)
        return;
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
    if (m_config.expectFiles > 0 &&
        m_receivers[static_cast<size_t>(index)]->filesReceived() == m_config.expectFiles)
        roleDone(index, QString());
}

void ScenarioRunner::roleDone(int index, const QString& failure) {
    PcState& state = m_states[static_cast<size_t>(index)];
    if (state.rolesLeft == 0)
        return;
    if (state.failure.isEmpty())
        state.failure = failure;
    if (--state.rolesLeft > 0)
        return;
    if (state.failure.isEmpty()) {
        ++m_report.done;
    } else {
        ++m_report.failed;
        const SimulatedPc* pc = m_pcs[static_cast<size_t>(index)];
        m_report.addFailure(
            QStringLiteral("%1 %2: %3")
                .arg(pc->profile().hostName, pc->address().toString(), state.failure));
    }
    if (++m_finished == m_config.count)
        QTimer::singleShot(0, this, &ScenarioRunner::complete);
}

void ScenarioRunner::printProgress() {
    const auto count = [this](SimulatedPc::Stage stage) {
        return m_stageCounts[stageIndex(stage)];
    };
    QString line = QStringLiteral("[%1 s]").arg(double(m_wall.elapsed()) / 1000.0, 0, 'f', 1);
    if (m_config.control)
        line += QStringLiteral(" waiting %1, connecting %2, logging in %3, working %4, "
                               "handing in %5, handed in %6, done %7, failed %8;")
                    .arg(count(SimulatedPc::Stage::Waiting))
                    .arg(count(SimulatedPc::Stage::Connecting))
                    .arg(count(SimulatedPc::Stage::LoggingIn))
                    .arg(count(SimulatedPc::Stage::Working))
                    .arg(count(SimulatedPc::Stage::HandingIn))
                    .arg(count(SimulatedPc::Stage::HandedIn))
                    .arg(count(SimulatedPc::Stage::Done))
                    .arg(count(SimulatedPc::Stage::Failed));
    if (!m_config.returnSizes.isEmpty())
        line += QStringLiteral(" files returned %1 (%2 bytes);")
                    .arg(m_report.returned.size())
                    .arg(m_report.bytesReturned);
    if (!m_config.receiveDir.isEmpty())
        line += QStringLiteral(" files received %1 (%2 bytes), broken %3;")
                    .arg(m_report.filesReceived)
                    .arg(m_report.bytesReceived)
                    .arg(m_report.receiveFailures);
    line += QStringLiteral(" PCs finished %1 of %2\n").arg(m_finished).arg(m_config.count);
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void ScenarioRunner::complete() {
    if (m_completed)
        return;
    m_completed = true;
    m_staggerTimer.stop();
    m_progressTimer.stop();
    m_report.wallMs = double(m_wall.nsecsElapsed()) / 1e6;
    if (m_config.progressMs > 0)
        printProgress();
    emit finished(m_report.ok() ? 0 : 1);
}
