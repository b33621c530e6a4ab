/*
 * Runs one fuzz driver's inputs in a forked child process watched by the parent, so a crash or
 * hang costs only the input running at that moment. Parent and child share an anonymous memory
 * block where the child copies each input before running it and counts finished inputs and
 * failures. start maps the block and forks the first child; poll must then be called repeatedly to
 * reap the child, kill it once one input has run past the hang limit, save the recorded input as a
 * finding and fork a new child from the next index. Failures the driver itself reports are saved
 * by the child.
 */
#include "FuzzCampaign.h"

#include "FuzzDrivers.h"
#include "FuzzRun.h"
#include "FuzzWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Placed in MAP_SHARED memory so the parent sees the child's writes; the counters are atomics
// because both processes touch them.
struct FuzzCampaign::Shared {
    std::atomic<quint64> index;     // the input running now
    std::atomic<qint64> startedNs;  // when it started; 0 between inputs
    std::atomic<quint64> completed; // inputs finished by all children
    std::atomic<int> failures;
    std::atomic<int> size; // bytes of `input`
    char input[FuzzRun::kMaxInput];
};

namespace {
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The memory file system where there is one: syncs cost nothing there.
QString scratchRoot() {
    const QString shm = QStringLiteral("/dev/shm");
    return QDir(shm).exists() ? shm : QDir::tempPath();
}
} // namespace

FuzzCampaign::FuzzCampaign(Options options) : m_options(std::move(options)) {}

// Children leave through _exit, so only the parent unmaps the block.
FuzzCampaign::~FuzzCampaign() {
    if (m_shared)
        munmap(m_shared, sizeof(Shared));
}

// Findings are named driver-kind-index.bin, e.g. a crash at input 1234 becomes
// "<driver>-crash-1234.bin".
void FuzzCampaign::save(const char* kind, quint64 index, const QByteArray& input) const {
    QDir().mkpath(m_options.findingsDir);
    QFile file(QDir(m_options.findingsDir)
                   .filePath(QStringLiteral("%1-%2-%3.bin")
                                 .arg(m_options.driver, QLatin1String(kind))
                                 .arg(index)));
    if (file.open(QIODevice::WriteOnly))
        file.write(input);
}

void FuzzCampaign::child(quint64 first) {
    Shared* shared = m_shared;
    int argc = 1;
    char name[] = "bench-fuzz";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Each child works in a fresh scratch folder, so a killed child's files do not carry over into
    // the next one.
    QTemporaryDir dir(QDir(scratchRoot()).filePath(QStringLiteral("bench-fuzz-XXXXXX")));
    FuzzWorld world(dir.path());
    for (const FuzzDriver& driver : FuzzDrivers(world).all()) {
        if (driver.name != m_options.driver)
            continue;
        const FuzzRun run(driver, m_options.seed);
        for (quint64 index = first; index < m_options.inputs; ++index) {
            const std::optional<FuzzRun::Finding> finding =
                run.run(index, 1, [shared](quint64 at, const QByteArray& input) {
                    shared->size = static_cast<int>(input.size());
                    std::memcpy(shared->input, input.constData(),
                                static_cast<size_t>(input.size()));
                    shared->index = at;
                    shared->startedNs = nowNs();
                });
            // Zero tells the parent's hang check that no input is running now.
            shared->startedNs = 0;
            ++shared->completed;
            if (finding) {
                ++shared->failures;
                save("failure", finding->index, finding->input);
                std::fprintf(stderr, "%s input %llu: %s\n", qPrintable(m_options.driver),
                             static_cast<unsigned long long>(finding->index),
                             qPrintable(finding->what));
            }
        }
        std::fflush(nullptr);
        // _exit skips destructors and exit handlers of the parent's state copied by fork, so
        // buffers are flushed first.
        _exit(0);
    }
    std::fprintf(stderr, "no driver named %s\n", qPrintable(m_options.driver));
    std::fflush(nullptr);
    // Exit code 3 is what poll reads as an unknown driver name.
    _exit(3);
}

bool FuzzCampaign::start(QString* error) {
    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        *error = QStringLiteral("no shared memory: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    m_shared = new (memory) Shared{};
    m_started = nowNs();
    return startChild(0, error);
}

bool FuzzCampaign::startChild(quint64 first, QString* error) {
    // Cleared before forking so the new child is not judged by the killed child's start time.
    m_shared->startedNs = 0;
    m_shared->index = first;
    m_hung = false;
    // Flushed so buffered output is not written again by the child.
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid < 0) {
        *error = QStringLiteral("cannot fork: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (m_pid == 0)
        child(first);
    return true;
}

// Returns true while a child is still running or a new one was forked; false when the campaign is
// over, with error set only for an unknown driver or a failed fork.
bool FuzzCampaign::poll(QString* error) {
    if (m_pid <= 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(m_pid, &status, WNOHANG, &usage) != m_pid) {
        const qint64 since = m_shared->startedNs;
        // With hangSeconds 10 the limit is 10 × 10⁹ ns; m_hung makes sure SIGKILL is sent once.
        if (!m_hung && since != 0 &&
            nowNs() - since > qint64(m_options.hangSeconds) * 1000 * 1000 * 1000) {
            m_hung = true;
            kill(m_pid, SIGKILL);
        }
        return true;
    }
    m_pid = -1;
    m_figures.peakKb = std::max(m_figures.peakKb, usage.ru_maxrss);
    m_figures.inputs = m_shared->completed;
    m_figures.failures = m_shared->failures;
    m_figures.seconds = double(nowNs() - m_started) / 1e9;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        *error = QStringLiteral("no fuzz driver named ") + m_options.driver;
        return false;
    }
    // The input running when the child died is saved, counted as completed, and the next child
    // resumes at the index after it.
    const quint64 at = m_shared->index;
    save(m_hung ? "hang" : "crash", at, QByteArray(m_shared->input, m_shared->size));
    ++(m_hung ? m_figures.hangs : m_figures.crashes);
    std::fprintf(stderr, "%s input %llu: %s\n", qPrintable(m_options.driver),
                 static_cast<unsigned long long>(at), m_hung ? "hang" : "crash");
    ++m_shared->completed;
    m_figures.inputs = m_shared->completed;
    // No new child when the dead one was running the last input.
    if (at + 1 >= m_options.inputs)
        return false;
    return startChild(at + 1, error);
}
