#include "store/Database.h"

#include "store/Schema.h"
#include "store/Sql.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {
// How long a statement waits for another connection's lock before it fails.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kTruncateWaitMs = 100;

Failure openConnection(const QString& path) {
    QSqlDatabase db = QSqlDatabase::contains(QSqlDatabase::defaultConnection)
                          ? QSqlDatabase::database(QSqlDatabase::defaultConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    if (db.isOpen()) {
        Sql::forgetPrepared();
        db.close();
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        return db.lastError().text();
    QSqlQuery query(db);
    // A file that is not SQLite fails here, on its first read.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) ||
        !query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        // The log file is cut back to this size each time it starts over, so a long burst of
        // writes does not keep its room on the disk for good.
        !query.exec(QStringLiteral("PRAGMA journal_size_limit=16777216")) ||
        !query.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
        const QString failure = query.lastError().text();
        db.close();
        return failure;
    }
    return std::nullopt;
}
} // namespace

sqlite3* Database::sqliteHandle() {
    const QSqlDatabase db = connection();
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void Database::keepSqliteBlocksSmall() {
    constexpr int kJournalInMemory = -1;
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kJournalInMemory);
}

QString Database::filePath(const QString& dataDir) {
    return QDir(dataDir).filePath(QString::fromLatin1(kFileName));
}

QString Database::missingMessage() {
    return QStringLiteral("Zovidizi.rer找不到或已損毀，請重新安裝系統");
}

Database::OpenResult Database::open(const QString& dataDir, QString* detail) {
    return openFile(filePath(dataDir), detail);
}

Database::OpenResult Database::openFile(const QString& path, QString* detail) {
    if (!QFileInfo(path).isFile()) {
        if (detail)
            *detail = path;
        return OpenResult::Missing;
    }
    if (const Failure failure = openConnection(path)) {
        if (detail)
            *detail = *failure;
        return OpenResult::Damaged;
    }
    QSqlDatabase db = connection();
    if (Schema::version(db) < 1) {
        if (detail)
            *detail = QStringLiteral("%1 不是本系統的資料庫").arg(path);
        close();
        return OpenResult::Damaged;
    }
    if (const Failure failure = Schema::migrate(db)) {
        if (detail)
            *detail = *failure;
        close();
        return OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

Failure Database::create(const QString& dataDir) {
    const QString path = filePath(dataDir);
    if (QFileInfo::exists(path))
        return QStringLiteral("資料庫 %1 已存在，不會覆蓋").arg(path);
    if (!QDir().mkpath(dataDir))
        return QStringLiteral("無法建立資料夾 %1").arg(dataDir);
    // Created readable by its owner only, before anything is written into it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("無法建立資料庫 %1：%2").arg(path, file.errorString());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (const Failure failure = openConnection(path)) {
        QFile::remove(path);
        return QStringLiteral("無法開啟資料庫 %1：%2").arg(path, *failure);
    }
    QSqlDatabase db = connection();
    if (const Failure failure = Schema::migrate(db)) {
        close();
        QFile::remove(path);
        return QStringLiteral("無法建立資料表：%1").arg(*failure);
    }
    return std::nullopt;
}

void Database::close() {
    if (!QSqlDatabase::contains(QSqlDatabase::defaultConnection))
        return;
    try {
        Sql::endPassBatch();
    } catch (const SqlError& error) {
        // Only re-sent state was in the batch; the close goes on.
        qWarning().noquote() << "score-monitor: the pass's batch was not committed at close:"
                             << error.text();
    }
    Sql::forgetPrepared();
    {
        QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

QSqlDatabase Database::connection() {
    return QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
}

bool Database::isOpen() {
    return QSqlDatabase::contains(QSqlDatabase::defaultConnection) && connection().isOpen();
}

bool Database::truncateLog() {
    // A reader on another connection (a grid's refresh) lets go within moments; the thread that
    // answers the PCs does not wait longer than that for it.
    const QString waitBriefly = QStringLiteral("PRAGMA busy_timeout = %1").arg(kTruncateWaitMs);
    const QString waitAsUsual = QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs);
    bool truncated = false;
    try {
        // The pass's batch holds the log open; it is committed first.
        Sql::endPassBatch();
        Sql::value(waitBriefly);
        const std::optional<QVariantList> result =
            Sql::firstRow(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // The first column says whether the checkpoint could not finish.
        truncated = result && !result->isEmpty() && result->first().toInt() == 0;
    } catch (const SqlError& error) {
        qWarning().noquote() << "score-monitor: the write-ahead log was not cut back:"
                             << error.text();
    }
    try {
        Sql::value(waitAsUsual);
    } catch (const SqlError& error) {
        // The connection keeps the brief wait; a busy database then fails sooner, not wrongly.
        qWarning().noquote() << "score-monitor: the usual busy wait was not set back:"
                             << error.text();
    }
    return truncated;
}

bool Database::tableExists(const QString& name) {
    return Sql::firstRow(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name = ? COLLATE NOCASE"),
                         {name})
        .has_value();
}
