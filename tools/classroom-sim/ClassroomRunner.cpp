/*
 * Drives a simulated classroom run shared by every kind of classroom, leaving PC creation,
 * starting, stopping and counting to subclass hooks. start() makes the codec and the PCs, puts
 * every PC in stage 0, and then starts them either all at once or one per stagger tick. Each PC
 * reports its end through pcEnded. When the last PC has ended, complete() is scheduled.
 * interrupt() stops the PCs and completes at once. complete() runs only once: it stops both
 * timers, fills the report's wall time, collects results and emits finished with 0 or 1.
 */
#include "ClassroomRunner.h"

#include "store/TextCodec.h"

#include <QHostAddress>

#include <cstdio>

// Keeps one counter per stage, all zero until start() places every PC in stage 0.
ClassroomRunner::ClassroomRunner(const ScenarioConfig& config, int stages, QObject* parent)
    : QObject(parent), m_config(config), m_stageCounts(static_cast<size_t>(stages), 0) {
    // A precise timer keeps the stagger gaps close to staggerMs instead of letting Qt coarsen
    // them.
    m_staggerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_staggerTimer, &QTimer::timeout, this, &ClassroomRunner::startNextPc);
    connect(&m_progressTimer, &QTimer::timeout, this, &ClassroomRunner::printProgress);
}

ClassroomRunner::~ClassroomRunner() = default;

bool ClassroomRunner::start(QString* error) {
    // The codec is made before createPcs because PCs may hold on to it.
    m_codec = std::make_unique<TextCodec>(m_config.encoding);
    if (!m_codec->isValid()) {
        *error = QStringLiteral("unknown encoding: ") + QString::fromLatin1(m_config.encoding);
        return false;
    }
    reportToFill().pcs = m_config.count;
    if (!createPcs(error))
        return false;

    // Every PC begins in stage 0, the wait before starting; countStageChange then moves each one
    // between stages.
    m_stageCounts.front() = m_config.count;
    m_wall.start();
    if (m_config.progressMs > 0)
        m_progressTimer.start(m_config.progressMs);
    // Take count 3 and staggerMs 100: PC 0 starts now, PC 1 at about 100 ms and PC 2 at about 200
    // ms. The tick at about 300 ms finds all three started and stops the timer.
    if (m_config.staggerMs == 0) {
        while (m_started < m_config.count)
            startNextPc();
    } else {
        startNextPc();
        m_staggerTimer.start(m_config.staggerMs);
    }
    return true;
}

void ClassroomRunner::startNextPc() {
    if (m_started >= m_config.count) {
        m_staggerTimer.stop();
        return;
    }
    startPc(m_started++);
}

// Does nothing after completion, so a late interrupt cannot stop PCs twice or report again.
void ClassroomRunner::interrupt() {
    if (m_completed)
        return;
    m_staggerTimer.stop();
    stopPcs();
    complete();
}

void ClassroomRunner::pcEnded(bool done, const QString& hostName, const QHostAddress& address,
                              const QString& failure, int completeAfterMs) {
    RunReport& report = reportToFill();
    if (done) {
        ++report.done;
    } else {
        ++report.failed;
        report.addFailure(QStringLiteral("%1 %2: %3").arg(hostName, address.toString(), failure));
    }
    // complete() is queued even when completeAfterMs is 0, so it runs after the current event
    // finishes. If interrupt comes first, the m_completed guard makes the queued call do nothing.
    if (++m_ended == m_config.count)
        QTimer::singleShot(completeAfterMs, this, &ClassroomRunner::complete);
}

void ClassroomRunner::printProgress() {
    // The elapsed seconds are printed with one decimal, as in "[12.3 s]"; progress() supplies the
    // rest of the line, from its leading space to its newline.
    const QString line =
        QStringLiteral("[%1 s]").arg(double(m_wall.elapsed()) / 1000.0, 0, 'f', 1) + progress();
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void ClassroomRunner::complete() {
    if (m_completed)
        return;
    m_completed = true;
    m_staggerTimer.stop();
    m_progressTimer.stop();
    RunReport& report = reportToFill();
    // The wall time comes from nanoseconds and is divided down to milliseconds, which keeps the
    // fractions of a millisecond.
    report.wallMs = double(m_wall.nsecsElapsed()) / 1e6;
    collectResults();
    // A final progress line is printed only when progress printing was enabled.
    if (m_config.progressMs > 0)
        printProgress();
    emit finished(report.ok() ? 0 : 1);
}
