#include "store/LogCheckpoints.h"

#include "store/BackgroundPriority.h"
#include "store/Database.h"

#include <sqlite3.h>

LogCheckpoints::LogCheckpoints() : m_shared(Database::sqliteHandle()) {
    if (!m_shared)
        return;
    const char* path = sqlite3_db_filename(m_shared, "main");
    if (!path || !*path) {
        m_shared = nullptr;
        return;
    }
    m_path = QByteArray(path);
    m_thread = std::thread([this] { run(); });
    // Replaces SQLite's own hook, which checkpoints inside the commit.
    sqlite3_wal_hook(m_shared, &LogCheckpoints::onCommit, this);
}

LogCheckpoints::~LogCheckpoints() {
    if (!m_shared)
        return;
    // The shared connection may have been closed meanwhile; its hook went with it.
    if (Database::sqliteHandle() == m_shared)
        sqlite3_wal_autocheckpoint(m_shared, kPages);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

int LogCheckpoints::onCommit(void* self, sqlite3*, const char*, int pages) {
    if (pages >= kPages) {
        auto* checkpoints = static_cast<LogCheckpoints*>(self);
        {
            const std::lock_guard lock(checkpoints->m_mutex);
            checkpoints->m_due = true;
        }
        checkpoints->m_wake.notify_one();
    }
    return SQLITE_OK;
}

void LogCheckpoints::run() {
    backgroundpriority::lowerCurrentThread();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_due; });
        if (m_stopping)
            return;
        m_due = false;
        lock.unlock();
        checkpoint();
        lock.lock();
    }
}

void LogCheckpoints::checkpoint() {
    // Opened for each checkpoint: a database restored meanwhile is the one checkpointed. A
    // checkpoint that cannot run now is left to the next long log, or to the connection's close.
    sqlite3* connection = nullptr;
    // A connection knows the database keeps a log once it has read it.
    if (sqlite3_open_v2(m_path.constData(), &connection, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(connection, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close(connection);
}
