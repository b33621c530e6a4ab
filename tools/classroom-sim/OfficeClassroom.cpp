#include "OfficeClassroom.h"

#include "store/TextCodec.h"

#include <cstdio>

namespace {
size_t stageIndex(OfficePc::Stage stage) {
    return static_cast<size_t>(stage);
}
} // namespace

OfficeClassroom::OfficeClassroom(const ScenarioConfig& config, QObject* parent)
    : QObject(parent), m_config(config) {
    m_staggerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_staggerTimer, &QTimer::timeout, this, &OfficeClassroom::startNextPc);
    connect(&m_progressTimer, &QTimer::timeout, this, &OfficeClassroom::printProgress);
}

OfficeClassroom::~OfficeClassroom() {
    // The PCs use the codec: they go first.
    qDeleteAll(m_pcs);
}

bool OfficeClassroom::start(QString* error) {
    m_codec = std::make_unique<TextCodec>(m_config.encoding);
    if (!m_codec->isValid()) {
        *error = QStringLiteral("unknown encoding: ") + QString::fromLatin1(m_config.encoding);
        return false;
    }
    m_report.pcs = m_config.count;
    m_report.description =
        QStringLiteral("classroom-sim: %1 office-test PCs from %2, mode %3, console %4:%5 (%6)")
            .arg(m_config.count)
            .arg(m_config.firstAddress.toString(), m_config.officeMode, m_config.host.toString())
            .arg(m_config.port)
            .arg(QString::fromLatin1(m_config.encoding));
    m_pcs.reserve(static_cast<size_t>(m_config.count));
    bool listenRefused = false;
    for (int number = 1; number <= m_config.count; ++number) {
        auto* pc = new OfficePc(m_config, number, *m_codec);
        m_pcs.push_back(pc);
        connect(pc, &OfficePc::stageChanged, this,
                [this](OfficePc::Stage from, OfficePc::Stage to) {
                    --m_stageCounts[stageIndex(from)];
                    ++m_stageCounts[stageIndex(to)];
                });
        connect(pc, &OfficePc::greetingTimed, this,
                [this](double ms) { m_report.greeting.add(ms); });
        connect(pc, &OfficePc::schoolTimed, this, [this](double ms) { m_report.school.add(ms); });
        connect(pc, &OfficePc::paperConfirmed, this, [this, pc](const QString& paper) {
            ++m_papers;
            emit paperConfirmed(pc, paper);
        });
        connect(pc, &OfficePc::finished, this, &OfficeClassroom::onFinished);
        QString refused;
        if (!pc->listen(&refused) && !listenRefused) {
            // A console listening on every address holds the port on the PCs' addresses too:
            // the papers still go through, only the console's calls cannot reach the PCs.
            listenRefused = true;
            std::fputs(QStringLiteral("classroom-sim: %1; the PCs run without waiting for the "
                                      "console's calls (--oa-listen-port sets another port)\n")
                           .arg(refused)
                           .toLocal8Bit()
                           .constData(),
                       stderr);
        }
    }
    m_stageCounts[stageIndex(OfficePc::Stage::Waiting)] = m_config.count;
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

void OfficeClassroom::startNextPc() {
    if (m_started >= m_pcs.size()) {
        m_staggerTimer.stop();
        return;
    }
    m_pcs[m_started++]->start();
}

void OfficeClassroom::interrupt() {
    if (m_completed)
        return;
    m_staggerTimer.stop();
    for (OfficePc* pc : m_pcs)
        pc->stop();
    complete();
}

void OfficeClassroom::onFinished(OfficePc* pc) {
    const OfficePc::Result& result = pc->result();
    if (pc->stage() == OfficePc::Stage::Done) {
        ++m_report.done;
    } else {
        ++m_report.failed;
        m_report.addFailure(
            QStringLiteral("%1 %2: %3")
                .arg(pc->profile().hostName, pc->address().toString(), result.failure));
    }
    // With --hold the PCs stay connected a while after the last one is done.
    if (++m_finished == m_config.count)
        QTimer::singleShot(m_config.holdMs, this, &OfficeClassroom::complete);
}

void OfficeClassroom::printProgress() {
    const auto count = [this](OfficePc::Stage stage) {
        return m_stageCounts[stageIndex(stage)];
    };
    const QString line =
        QStringLiteral("[%1 s] waiting %2, connecting %3, logging in %4, ready %5, dropped %6, "
                       "done %7, failed %8; papers confirmed %9\n")
            .arg(double(m_wall.elapsed()) / 1000.0, 0, 'f', 1)
            .arg(count(OfficePc::Stage::Waiting))
            .arg(count(OfficePc::Stage::Connecting))
            .arg(count(OfficePc::Stage::LoggingIn))
            .arg(count(OfficePc::Stage::Ready))
            .arg(count(OfficePc::Stage::Dropped))
            .arg(count(OfficePc::Stage::Done))
            .arg(count(OfficePc::Stage::Failed))
            .arg(m_papers);
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void OfficeClassroom::complete() {
    if (m_completed)
        return;
    m_completed = true;
    m_staggerTimer.stop();
    m_progressTimer.stop();
    m_report.wallMs = double(m_wall.nsecsElapsed()) / 1e6;
    for (const OfficePc* pc : m_pcs) {
        const OfficePc::Result& result = pc->result();
        m_report.papers += result.papers;
        m_report.pcsWithPaper += result.papers > 0 ? 1 : 0;
        m_report.namesReported += result.namesReported;
        m_report.privateMessages += result.privateMessages;
        m_report.messagesSent += result.messageSent ? 1 : 0;
        m_report.refused += result.refused ? 1 : 0;
        m_report.calls += result.calls;
        m_report.reconnects += result.reconnects;
    }
    if (m_config.progressMs > 0)
        printProgress();
    emit finished(m_report.ok() ? 0 : 1);
}
