#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies the shared connection's write-ahead log into the database file on a thread of its own
// while it lives. SQLite otherwise does this inside the commit that takes the log past 1000
// pages, two disk syncs and some milliseconds on the thread that answers the PCs, every few
// hundred messages while a hall reports. Here the commit only notes that the log is long; the
// checkpoint runs on a connection of its own without holding up readers or writers (a passive
// one), and the writer starts the log over once it is copied. Destroyed, it gives the checkpoints
// back to the shared connection.
class LogCheckpoints {
public:
    LogCheckpoints();
    ~LogCheckpoints();
    LogCheckpoints(const LogCheckpoints&) = delete;
    LogCheckpoints& operator=(const LogCheckpoints&) = delete;

    // Pages of log after a commit that ask for a checkpoint: SQLite's own default.
    static constexpr int kPages = 1000;

private:
    static int onCommit(void* self, sqlite3* connection, const char* database, int pages);
    void run();
    void checkpoint();

    // The shared connection whose commits are followed; null when none was open.
    sqlite3* m_shared = nullptr;
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stopping = false;
    std::thread m_thread;
};
