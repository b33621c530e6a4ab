#pragma once

#include "ScenarioConfig.h"
#include "SimReport.h"
#include "SimulatedPc.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class TextCodec;

// Runs one classroom: starts the PCs (all at once or one every `staggerMs`), gathers their reply
// latencies and outcomes, optionally prints progress, and reports when the last PC is finished.
class ScenarioRunner : public QObject {
    Q_OBJECT
public:
    explicit ScenarioRunner(const ScenarioConfig& config, QObject* parent = nullptr);
    ~ScenarioRunner() override;

    // Starts the run; false with the reason when the configuration cannot run.
    bool start(QString* error);

    const SimReport& report() const { return m_report; }
    const std::vector<SimulatedPc*>& pcs() const { return m_pcs; }

signals:
    // Emitted once, when every PC is done or failed: 0 when every expected reply came.
    void finished(int exitCode);

private:
    void startNextPc();
    void onStageChanged(SimulatedPc::Stage from, SimulatedPc::Stage to);
    void onPcFinished(SimulatedPc* pc);
    void printProgress();
    void complete();

    ScenarioConfig m_config;
    std::unique_ptr<TextCodec> m_codec;
    std::vector<SimulatedPc*> m_pcs;
    size_t m_started = 0;
    int m_finished = 0;
    std::array<int, SimulatedPc::kStageCount> m_stageCounts{};
    QTimer m_staggerTimer;
    QTimer m_progressTimer;
    QElapsedTimer m_wall;
    SimReport m_report;
    bool m_completed = false;
};
