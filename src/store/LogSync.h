#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

struct sqlite3_vfs;

// Brings the shared connection's write-ahead log to the disk on a thread of its own, so that a
// commit made without waiting for the disk (synchronous=NORMAL) is made durable while the event
// loop goes on. A sync covers every commit made before it began: requests that come while one
// sync runs are all served by the next one (group commit).
//
// The log is synced through SQLite's own file layer (the connection's), on a handle of its own:
// the same disk sync SQLite makes at a commit with synchronous=FULL, the directory included the
// first time a log file is synced. A log file that is gone was copied into the database file,
// and that synced, before SQLite removed it.
class LogSync : public QObject {
    Q_OBJECT
public:
    explicit LogSync(QObject* parent = nullptr);
    // Serves the requests made so far before it returns.
    ~LogSync() override;
    LogSync(const LogSync&) = delete;
    LogSync& operator=(const LogSync&) = delete;

    // Runs on the sync thread once a request is served, before `synced` is emitted; `onDisk`
    // says whether its commits reached the disk. It must not touch the event loop's objects.
    using WhenServed = std::function<void(bool onDisk)>;

    // Asks for everything committed on the shared connection so far to reach the disk; returns
    // the request's number (1, 2, ...), which `synced` names when it is served.
    quint64 request(WhenServed whenServed = {});

signals:
    // Every request up to `upTo` is served: its commits are on the disk when `error` is empty.
    void synced(quint64 upTo, const QString& error);

private:
    void run();
    QString syncLog(sqlite3_vfs* vfs, const QByteArray& path);
    // Event loop: emits `synced` for what the sync thread has served.
    void deliverServed();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_requested = 0;
    quint64 m_served = 0;
    // Work of the requests not served yet, to run on the sync thread, oldest first.
    std::vector<WhenServed> m_whenServed;
    bool m_stopping = false;
    // Served syncs waiting for the event loop (request number and error), oldest first: handed
    // over under the mutex, so no text crosses the threads inside Qt's queued call.
    std::vector<std::pair<quint64, QString>> m_servedNotTold;
    // Where the log of the latest request is; an empty path when it could not be found.
    sqlite3_vfs* m_vfs = nullptr;
    QByteArray m_path;
    QString m_findError;
    // Only the sync thread touches it: the log file whose directory entry is known to be synced.
    ino_t m_syncedInode = 0;
    std::thread m_thread;
};
