#pragma once

#include <QString>

// Keeps a second copy of the console off the same data folder: a kernel lock (flock) on a file
// inside the folder, held for the whole run. The kernel lets go of it when the process ends in
// any way (a crash, kill -9, a full disk), so a console that died never keeps the next one out.
// Owned by the thread that starts the program.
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
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Result acquire();
    QString lockFilePath() const;

private:
    QString m_dataDir;
    int m_descriptor = -1;
};
