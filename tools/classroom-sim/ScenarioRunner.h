#pragma once

#include "ClassroomRunner.h"
#include "ReceivingPc.h"
#include "ReturningPc.h"
#include "ScenarioConfig.h"
#include "SimReport.h"
#include "SimulatedPc.h"

#include <vector>

// Runs a classroom of typing-client PCs, gathering their reply latencies and outcomes. A PC has
// up to three roles: the control channel (log in, hand in), receiving dispatched files and
// returning files (after the hand-in, or at once without the control channel). It is done when
// every role it plays is done.
class ScenarioRunner : public ClassroomRunner {
    Q_OBJECT
public:
    explicit ScenarioRunner(const ScenarioConfig& config, QObject* parent = nullptr);
    ~ScenarioRunner() override;

    const SimReport& report() const { return m_report; }
    const RunReport& runReport() const override { return m_report; }
    const std::vector<SimulatedPc*>& pcs() const { return m_pcs; }
    // The port the PCs receive dispatched files on (the free port taken for port 0).
    quint16 studentPort() const { return m_studentPort; }
    // The receiving PCs' address range and port, for a line a script can wait for.
    QString readyLine() const override;

private:
    // The roles of one PC still running, and the first failure among them.
    struct PcState {
        int rolesLeft = 0;
        QString failure;
    };

    // A PC that cannot listen for dispatched files stops the run before it starts.
    bool createPcs(QString* error) override;
    void startPc(int index) override;
    // PCs that only receive without a file count are done; any other unfinished PC has failed.
    void stopPcs() override;
    QString progress() const override;
    RunReport& reportToFill() override { return m_report; }

    bool startReceivers(QString* error);
    void createReturner(int index);
    void onPcFinished(SimulatedPc* pc);
    void onReturnerFinished(int index, ReturningPc* returner);
    void onFileReceived(int index, qint64 bytes, double ms);
    void roleDone(int index, const QString& failure);

    std::vector<SimulatedPc*> m_pcs;
    std::vector<ReceivingPc*> m_receivers;
    std::vector<ReturningPc*> m_returners;
    std::vector<PcState> m_states;
    quint16 m_studentPort = 0;
    qint64 m_firstReturnNs = -1;
    SimReport m_report;
};
