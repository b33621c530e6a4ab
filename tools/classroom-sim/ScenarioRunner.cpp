#include "ScenarioRunner.h"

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
}

bool ScenarioRunner::start(QString* error) {
    m_codec = std::make_unique<TextCodec>(m_config.encoding);
    if (!m_codec->isValid()) {
        *error = QStringLiteral("unknown encoding: ") + QString::fromLatin1(m_config.encoding);
        return false;
    }
    m_report.pcs = m_config.count;
    m_report.description =
        QStringLiteral("classroom-sim: %1 PCs from %2, %3 %4, console %5:%6 (%7)")
            .arg(m_config.count)
            .arg(m_config.firstAddress.toString(),
                 m_config.test ? QStringLiteral("test") : QStringLiteral("practice"),
                 m_config.subject, m_config.host.toString())
            .arg(m_config.port)
            .arg(QString::fromLatin1(m_config.encoding));
    m_pcs.reserve(static_cast<size_t>(m_config.count));
    for (int number = 1; number <= m_config.count; ++number) {
        auto* pc = new SimulatedPc(m_config, number, *m_codec);
        connect(pc, &SimulatedPc::stageChanged, this, &ScenarioRunner::onStageChanged);
        connect(pc, &SimulatedPc::finished, this, &ScenarioRunner::onPcFinished);
        connect(pc, &SimulatedPc::replyTimed, this,
                [this](Phase phase, double ms) { m_report.stats(phase).add(ms); });
        m_pcs.push_back(pc);
    }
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

void ScenarioRunner::startNextPc() {
    if (m_started >= m_pcs.size()) {
        m_staggerTimer.stop();
        return;
    }
    m_pcs[m_started++]->start();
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
    if (pc->stage() == SimulatedPc::Stage::Done) {
        ++m_report.done;
    } else {
        ++m_report.failed;
        if (m_report.failures.size() < SimReport::kFailuresKept)
            m_report.failures << QStringLiteral("%1 %2: %3")
                                     .arg(pc->profile().hostName, pc->address().toString(),
                                          result.failure);
    }
    if (++m_finished == m_config.count)
        QTimer::singleShot(0, this, &ScenarioRunner::complete);
}

void ScenarioRunner::printProgress() {
    const auto count = [this](SimulatedPc::Stage stage) {
        return m_stageCounts[stageIndex(stage)];
    };
    const QString line =
        QStringLiteral("[%1 s] waiting %2, connecting %3, logging in %4, working %5, "
                       "handing in %6, handed in %7, done %8, failed %9\n")
            .arg(double(m_wall.elapsed()) / 1000.0, 0, 'f', 1)
            .arg(count(SimulatedPc::Stage::Waiting))
            .arg(count(SimulatedPc::Stage::Connecting))
            .arg(count(SimulatedPc::Stage::LoggingIn))
            .arg(count(SimulatedPc::Stage::Working))
            .arg(count(SimulatedPc::Stage::HandingIn))
            .arg(count(SimulatedPc::Stage::HandedIn))
            .arg(count(SimulatedPc::Stage::Done))
            .arg(count(SimulatedPc::Stage::Failed));
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void ScenarioRunner::complete() {
    if (m_completed)
        return;
    m_completed = true;
    m_progressTimer.stop();
    m_report.wallMs = double(m_wall.nsecsElapsed()) / 1e6;
    if (m_config.progressMs > 0)
        printProgress();
    emit finished(m_report.ok() ? 0 : 1);
}
