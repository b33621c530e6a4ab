/*
 * Fills the classroom runner's hooks for office-test PCs. It creates one OfficePc per configured
 * count, numbered from 1, and connects their signals to the report's timings, the runner's stage
 * counts and the paper tally. When the run stops, it stops every PC and adds up each PC's result
 * in collectResults(). progress() reports how many PCs are in each stage.
 */
#include "OfficeClassroom.h"

#include <cstdio>

OfficeClassroom::OfficeClassroom(const ScenarioConfig& config, QObject* parent)
    : ClassroomRunner(config, OfficePc::kStageCount, parent) {}

OfficeClassroom::~OfficeClassroom() {
    // The PCs use the codec: they go first.
    qDeleteAll(m_pcs);
}

// Never fails, so the error argument is unused. A PC that cannot listen is still created and runs.
bool OfficeClassroom::createPcs(QString*) {
    const ScenarioConfig& config = this->config();
    m_report.description =
        QStringLiteral("classroom-sim: %1 office-test PCs from %2, mode %3, console %4:%5 (%6)")
            .arg(config.count)
            .arg(config.firstAddress.toString(), config.officeMode, config.host.toString())
            .arg(config.port)
            .arg(QString::fromLatin1(config.encoding));
    m_pcs.reserve(static_cast<size_t>(config.count));
    bool listenRefused = false;
    for (int number = 1; number <= config.count; ++number) {
        auto* pc = new OfficePc(config, number, codec());
        m_pcs.push_back(pc);
        connect(pc, &OfficePc::stageChanged, this,
                [this](OfficePc::Stage from, OfficePc::Stage to) { countStageChange(from, to); });
        connect(pc, &OfficePc::greetingTimed, this,
                [this](double ms) { m_report.greeting.add(ms); });
        connect(pc, &OfficePc::schoolTimed, this, [this](double ms) { m_report.school.add(ms); });
        // m_papers counts confirmations across all PCs for the progress line, while each PC keeps
        // its own count in its result.
        connect(pc, &OfficePc::paperConfirmed, this, [this, pc](const QString& paper) {
            ++m_papers;
            emit paperConfirmed(pc, paper);
        });
        connect(pc, &OfficePc::finished, this, &OfficeClassroom::onFinished);
        QString refused;
        // Only the first refusal is printed; later PCs that cannot listen either stay quiet.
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
    return true;
}

void OfficeClassroom::startPc(int index) {
    // The index is zero-based, so it points at the PC numbered index + 1.
    m_pcs[static_cast<size_t>(index)]->start();
}

void OfficeClassroom::stopPcs() {
    for (OfficePc* pc : m_pcs)
        pc->stop();
}

void OfficeClassroom::onFinished(OfficePc* pc) {
    // With --hold the PCs stay connected a while after the last one is done.
    pcEnded(pc->stage() == OfficePc::Stage::Done, pc->profile().hostName, pc->address(),
            pc->result().failure, config().holdMs);
}

void OfficeClassroom::collectResults() {
    for (const OfficePc* pc : m_pcs) {
        const OfficePc::Result& result = pc->result();
        m_report.papers += result.papers;
        // pcsWithPaper counts PCs with at least one paper, and each true boolean in a result
        // counts as one.
        m_report.pcsWithPaper += result.papers > 0 ? 1 : 0;
        m_report.namesReported += result.namesReported;
        m_report.privateMessages += result.privateMessages;
        m_report.messagesSent += result.messageSent ? 1 : 0;
        m_report.refused += result.refused ? 1 : 0;
        m_report.calls += result.calls;
        m_report.reconnects += result.reconnects;
    }
}

QString OfficeClassroom::progress() const {
    return QStringLiteral(" waiting %1, connecting %2, logging in %3, ready %4, dropped %5, "
                          "done %6, failed %7; papers confirmed %8\n")
        .arg(inStage(OfficePc::Stage::Waiting))
        .arg(inStage(OfficePc::Stage::Connecting))
        .arg(inStage(OfficePc::Stage::LoggingIn))
        .arg(inStage(OfficePc::Stage::Ready))
        .arg(inStage(OfficePc::Stage::Dropped))
        .arg(inStage(OfficePc::Stage::Done))
        .arg(inStage(OfficePc::Stage::Failed))
        .arg(m_papers);
}
