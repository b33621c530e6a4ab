/*
 * request, on the event loop, looks up where the shared connection's log is and bumps the request
 * number under the mutex, then wakes the sync thread. The thread takes everything asked so far,
 * syncs the log once outside the lock, and runs the waiting callbacks with the outcome. It then
 * queues deliverServed, which emits synced on the event loop for each served number in order. Only
 * the location found by the latest request is used, so a database reopened meanwhile is the one
 * synced.
 */
#include "store/LogSync.h"

#include "store/Database.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// error is set exactly when vfs or path could not be found.
struct LogFile {
    sqlite3_vfs* vfs = nullptr;
    QByteArray path;
    QString error;
};

// The shared connection's log file and the file layer it is written through.
LogFile findLog() {
    LogFile log;
    sqlite3* connection = Database::sqliteHandle();
    if (!connection) {
        log.error = QStringLiteral("資料庫未開啟，無法確認成績已寫入磁碟");
        return log;
    }
    const char* main = sqlite3_db_filename(connection, "main");
    if (!main || !*main ||
        sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &log.vfs) != SQLITE_OK ||
        !log.vfs) {
        log.error = QStringLiteral("找不到資料庫的交易記錄檔，無法確認成績已寫入磁碟");
        return log;
    }
    // sqlite3_filename_wal works on a name SQLite handed out, as sqlite3_db_filename's is, and
    // gives the log's path beside the database.
    log.path = QByteArray(sqlite3_filename_wal(main));
    return log;
}

// Syncs a directory so that a file just created in it is found after a power failure. Like
// SQLite, a file system that cannot sync a directory is not taken for a failure.
void syncDirectory(const QByteArray& filePath) {
    const QByteArray directory =
        QFileInfo(QString::fromLocal8Bit(filePath)).absolutePath().toLocal8Bit();
    // O_DIRECTORY makes the open fail on anything but a directory; any failure is skipped without
    // a sync.
    const int descriptor = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}
} // namespace

// The thread starts in the initializer list. m_thread is declared last, so every member run reads
// is constructed before it starts.
LogSync::LogSync(QObject* parent) : QObject(parent), m_thread([this] { run(); }) {}

// run returns only once m_requested equals m_served, so requests still waiting are synced before
// the join returns.
LogSync::~LogSync() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

quint64 LogSync::request(WhenServed whenServed) {
    LogFile log = findLog();
    quint64 number = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_vfs = log.vfs;
        m_path = std::move(log.path);
        m_findError = std::move(log.error);
        number = ++m_requested;
        if (whenServed)
            m_whenServed.push_back(std::move(whenServed));
    }
    m_wake.notify_one();
    return number;
}

void LogSync::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A stop with requests outstanding still wakes the loop, and the sync below serves them
        // before it returns.
        m_wake.wait(lock, [this] { return m_stopping || m_requested > m_served; });
        if (m_requested == m_served)
            return;
        // Requests that come while the lock is released raise m_requested past upTo, and the next
        // pass serves them.
        const quint64 upTo = m_requested;
        sqlite3_vfs* vfs = m_vfs;
        const QByteArray path = m_path;
        QString error = m_findError;
        // Every request made so far is served by this sync.
        std::vector<WhenServed> served;
        served.swap(m_whenServed);
        lock.unlock();
        // A log that could not be found is reported with its lookup error; no sync is tried.
        if (error.isEmpty())
            error = syncLog(vfs, path);
        for (const WhenServed& whenServed : served)
            whenServed(error.isEmpty());
        lock.lock();
        m_served = upTo;
        m_servedNotTold.emplace_back(upTo, error);
        // Several served syncs may be queued before one deliverServed runs; that call drains them
        // all, and the others find an empty list.
        QMetaObject::invokeMethod(this, &LogSync::deliverServed, Qt::QueuedConnection);
    }
}

void LogSync::deliverServed() {
    std::vector<std::pair<quint64, QString>> served;
    {
        const std::lock_guard lock(m_mutex);
        served.swap(m_servedNotTold);
    }
    for (const auto& [upTo, error] : served)
        emit synced(upTo, error);
}

QString LogSync::syncLog(sqlite3_vfs* vfs, const QByteArray& path) {
    // Rounds szOsFile up to whole max_align_t units so the file object SQLite fills in is suitably
    // aligned. For 100 bytes with a 16-byte max_align_t, that is 7 units, 112 bytes.
    const auto words = (static_cast<std::size_t>(vfs->szOsFile) + sizeof(std::max_align_t) - 1) /
                       sizeof(std::max_align_t);
    // Zeroed storage leaves pMethods null unless xOpen sets it.
    const std::unique_ptr<std::max_align_t[]> storage(new std::max_align_t[words]());
    auto* file = reinterpret_cast<sqlite3_file*>(storage.get());
    int rc =
        vfs->xOpen(vfs, path.constData(), file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_WAL, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite's file layer may set pMethods even when xOpen fails, and then the handle must
        // still be closed.
        if (file->pMethods)
            file->pMethods->xClose(file);
        struct stat info {};
        // When the open failed because the file no longer exists, the request counts as served
        // without an error.
        if (::stat(path.constData(), &info) != 0 && errno == ENOENT)
            return QString();
        return QStringLiteral("無法開啟交易記錄檔 %1（SQLite 錯誤 %2）")
            .arg(QString::fromLocal8Bit(path))
            .arg(rc);
    }
    rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    file->pMethods->xClose(file);
    if (rc != SQLITE_OK)
        return QStringLiteral("交易記錄檔 %1 無法寫入磁碟（SQLite 錯誤 %2）")
            .arg(QString::fromLocal8Bit(path))
            .arg(rc);
    struct stat info {};
    // The directory is synced once for each log file, known by its inode, so a log created anew
    // after SQLite removed the old one gets its directory entry synced too.
    if (::stat(path.constData(), &info) == 0 && info.st_ino != m_syncedInode) {
        syncDirectory(path);
        m_syncedInode = info.st_ino;
    }
    return QString();
}
