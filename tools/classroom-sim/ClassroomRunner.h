#pragma once

#include "RunReport.h"
#include "ScenarioConfig.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QHostAddress;
class TextCodec;

// What every simulated classroom does around its PCs: starts them (all at once or one every
// `staggerMs`), counts them through their stages, prints progress, and reports once every PC has
// ended or the run is interrupted. A kind of classroom (typing clients, office-test clients)
// makes its PCs, starts and stops one, and adds its own figures to the report. Lives on the
// thread that runs the classroom, with its PCs.
class ClassroomRunner : public QObject {
    Q_OBJECT
public:
    ~ClassroomRunner() override;

    // Starts the run; false with the reason when it cannot run (an unknown encoding, or what
    // the kind of classroom refuses).
    bool start(QString* error);
    // Ends the run now and reports.
    void interrupt();

    virtual const RunReport& runReport() const = 0;
    // A line for whoever waits until the PCs are ready for the console, once the run has
    // started; empty when there is nothing to wait for.
    virtual QString readyLine() const { return QString(); }

signals:
    // Emitted once, when every PC has ended or the run was interrupted: 0 when the report is ok.
    void finished(int exitCode);

protected:
    // `stages`: how many stages a PC goes through, the first being the wait before it starts.
    ClassroomRunner(const ScenarioConfig& config, int stages, QObject* parent);

    // Makes the PCs (they may use the codec, which lives as long as the runner); false with
    // the reason when the run cannot start.
    virtual bool createPcs(QString* error) = 0;
    // Starts PC `index` (0-based) in its turn.
    virtual void startPc(int index) = 0;
    // Ends the PCs still running, as the run is interrupted.
    virtual void stopPcs() = 0;
    // Adds what the PCs counted to the report, as the run completes.
    virtual void collectResults() {}
    // The progress line after its elapsed time, from its first " " to its "\n".
    virtual QString progress() const = 0;
    virtual RunReport& reportToFill() = 0;

    // A PC has ended its run, done or failed with `failure`; once every PC has, the run
    // completes `completeAfterMs` later.
    void pcEnded(bool done, const QString& hostName, const QHostAddress& address,
                 const QString& failure, int completeAfterMs = 0);
    template <typename Stage> void countStageChange(Stage from, Stage to) {
        --m_stageCounts[static_cast<size_t>(from)];
        ++m_stageCounts[static_cast<size_t>(to)];
    }
    template <typename Stage> int inStage(Stage stage) const {
        return m_stageCounts[static_cast<size_t>(stage)];
    }

    const ScenarioConfig& config() const { return m_config; }
    const TextCodec& codec() const { return *m_codec; }
    int endedCount() const { return m_ended; }
    bool isCompleted() const { return m_completed; }
    qint64 elapsedNs() const { return m_wall.nsecsElapsed(); }

private:
    void startNextPc();
    void printProgress();
    void complete();

    const ScenarioConfig m_config;
    std::unique_ptr<TextCodec> m_codec;
    std::vector<int> m_stageCounts;
    int m_started = 0;
    int m_ended = 0;
    QTimer m_staggerTimer;
    QTimer m_progressTimer;
    QElapsedTimer m_wall;
    bool m_completed = false;
};
