#pragma once

#include <QByteArray>
#include <QString>

// The long fuzz run of one driver. The inputs run in a child process, which tells the parent
// through shared memory which input it is on and since when; the parent restarts it after the
// input that crashed it (counted, input saved), kills it when one input takes longer than the
// hang limit (counted, input saved), and reads its peak memory when it ends. Broken promises the
// driver reports are counted and saved too, and the run goes on.
class FuzzCampaign {
public:
    struct Options {
        QString driver;
        quint64 seed = 1;
        quint64 inputs = 1000000;
        int hangSeconds = 10;
        QString findingsDir; // where crashing, hanging and failing inputs are saved
    };
    struct Figures {
        quint64 inputs = 0;
        int crashes = 0;
        int hangs = 0;
        int failures = 0;
        double seconds = 0;
        long peakKb = 0;
    };

    explicit FuzzCampaign(Options options);
    ~FuzzCampaign();
    FuzzCampaign(const FuzzCampaign&) = delete;
    FuzzCampaign& operator=(const FuzzCampaign&) = delete;

    // Starts the first child; false with `error` when it cannot.
    bool start(QString* error);
    // Looks after the child without waiting: restarts it after a crash, kills it on a hang.
    // True while the campaign runs; `error` is set when it had to stop early.
    bool poll(QString* error);
    const Figures& figures() const { return m_figures; }
    const Options& options() const { return m_options; }

private:
    struct Shared;

    bool startChild(quint64 first, QString* error);
    // The child's life: a world of its own and the driver, from input `first` on.
    [[noreturn]] void child(quint64 first);
    void save(const char* kind, quint64 index, const QByteArray& input) const;

    Options m_options;
    Figures m_figures;
    Shared* m_shared = nullptr;
    qint64 m_started = 0;
    int m_pid = -1;
    bool m_hung = false;
};
