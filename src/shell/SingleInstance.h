#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy of the console off the same data folder: a lock file inside the folder,
// held for the whole run. A lock left behind by a process that no longer runs is taken over.
class SingleInstance {
public:
    static constexpr const char* kLockFileName = "score-monitor.lock";

    enum class Result {
        Acquired,       // this process now holds the lock
        AlreadyRunning, // another living process holds it
        NoFolder,       // the data folder does not exist, so nobody can be using it
        Unwritable,     // the lock file cannot be created in the folder
    };

    explicit SingleInstance(const QString& dataDir);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Result acquire();
    QString lockFilePath() const;

private:
    QString m_dataDir;
    QLockFile m_lock;
};
