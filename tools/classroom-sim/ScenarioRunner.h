#pragma once

#include "ReceivingPc.h"
#include "ReturningPc.h"
#include "ScenarioConfig.h"
#include "SimReport.h"
#include "SimulatedPc.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class TextCodec;

// Runs one classroom: starts the PCs (all at once or one every `staggerMs`), gathers their reply
// latencies and outcomes, optionally prints progress, and reports when the last PC is finished.
// A PC has up to three roles: the control channel (log in, hand in), receiving dispatched files
// and returning files (after the hand-in, or at once without the control channel). It is done
// when every role it plays is done.
class ScenarioRunner : public QObject {
    Q_OBJECT
public:
    explicit ScenarioRunner(const ScenarioConfig& config, QObject* parent = nullptr);
    ~ScenarioRunner() override;

    // Starts the run; false with the reason when the configuration cannot run (for instance a
    // PC cannot listen for dispatched files).
    bool start(QString* error);
    // Ends the run now and reports. PCs that only receive without a file count are done; any
    // other unfinished PC has failed.
    void interrupt();

    const SimReport& report() const { return m_report; }
    const std::vector<SimulatedPc*>& pcs() const { return m_pcs; }
    // The port the PCs receive dispatched files on (the free port taken for port 0).
    quint16 studentPort() const { return m_studentPort; }
    // The receiving PCs' address range, for a line a script can wait for.
    QString receiveDescription() const;

signals:
    // Emitted once, when every PC is done or failed: 0 when every expected reply came.
    void finished(int exitCode);

private:
    // The roles of one PC still running, and the first failure among them.
    struct PcState {
        int rolesLeft = 0;
        QString failure;
    };

    bool startReceivers(QString* error);
    void createReturner(int index);
    void startNextPc();
    void onStageChanged(SimulatedPc::Stage from, SimulatedPc::Stage to);
    void onPcFinished(SimulatedPc* pc);
    void onReturnerFinished(int index, ReturningPc* returner);
    void onFileReceived(int index, qint64 bytes, double ms);
    void roleDone(int index, const QString& failure);
    void printProgress();
    void complete();

    ScenarioConfig m_config;
    std::unique_ptr<TextCodec> m_codec;
    std::vector<SimulatedPc*> m_pcs;
    std::vector<ReceivingPc*> m_receivers;
    std::vector<ReturningPc*> m_returners;
    std::vector<PcState> m_states;
    quint16 m_studentPort = 0;
    size_t m_started = 0;
    int m_finished = 0;
    std::array<int, SimulatedPc::kStageCount> m_stageCounts{};
    QTimer m_staggerTimer;
    QTimer m_progressTimer;
    QElapsedTimer m_wall;
    qint64 m_firstReturnNs = -1;
    SimReport m_report;
    bool m_completed = false;
};
