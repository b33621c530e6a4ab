#include "store/DatabaseBackup.h"

#include "store/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryFile>

#include <unistd.h>

namespace {
const QString kConnection = QStringLiteral("score-monitor-backup");

// The backup's own connection to one database file, for as long as it lives.
class OwnConnection {
public:
    OwnConnection(const QString& path, const QString& options) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~OwnConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // Empty when the connection is open.
    const QString& error() const { return m_error; }

private:
    QString m_error;
};

DatabaseBackup::Result failed(const QString& path, const QString& error) {
    DatabaseBackup::Result result;
    result.path = path;
    result.error = error;
    return result;
}

// VACUUM INTO does not sync what it wrote; a backup must survive a power cut once it has its
// name.
bool syncToDisk(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

// Copies `database` into `into`; an error message, or an empty text when the copy is written.
QString takeCopy(const QString& database, const QString& into) {
    // Opening a missing file would create an empty database in its place.
    if (!QFileInfo(database).isFile())
        return QStringLiteral("找不到資料庫 %1").arg(database);
    const OwnConnection source(database, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!source.error().isEmpty())
        return QStringLiteral("無法開啟資料庫 %1：%2").arg(database, source.error());
    try {
        const Sql::OtherConnection on(kConnection);
        Sql::exec(QStringLiteral("VACUUM INTO ?"), {into});
    } catch (const SqlError& error) {
        return QStringLiteral("備份失敗：%1").arg(error.text());
    }
    return QString();
}

DatabaseCheck checkCopy(const QString& copy) {
    const OwnConnection opened(copy, QStringLiteral("QSQLITE_OPEN_READONLY"));
    DatabaseCheck check;
    if (!opened.error().isEmpty()) {
        check.problem = opened.error();
        return check;
    }
    const Sql::OtherConnection on(kConnection);
    return DatabaseCheck::run();
}
} // namespace

DatabaseBackup::Result DatabaseBackup::write(const QString& database, const QString& target) {
    const QFileInfo info(target);
    const QString path = info.absoluteFilePath();
    if (info.exists()) {
        Result result = failed(path, QStringLiteral("檔案 %1 已存在，不會覆蓋").arg(path));
        result.outcome = Outcome::TargetExists;
        return result;
    }
    // The copy is written under a hidden name beside the target, which it takes only once
    // checked. The empty file made here gives the copy its owner-only permissions: VACUUM INTO
    // fills an empty file as it would a new one.
    QTemporaryFile partial(info.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!partial.open())
        return failed(path, QStringLiteral("無法在 %1 建立備份檔：%2")
                                .arg(info.absolutePath(), partial.errorString()));
    partial.close();

    if (const QString error = takeCopy(database, partial.fileName()); !error.isEmpty())
        return failed(path, error);
    const DatabaseCheck checked = checkCopy(partial.fileName());
    if (!checked.ok())
        return failed(path, QStringLiteral("備份檔檢查未通過：%1").arg(checked.problem));
    if (!syncToDisk(partial.fileName()))
        return failed(path, QStringLiteral("備份檔無法寫入磁碟：%1").arg(partial.fileName()));
    // A rename never replaces a file that appeared meanwhile.
    if (!QFile::rename(partial.fileName(), path)) {
        if (!QFileInfo::exists(path))
            return failed(path, QStringLiteral("無法將備份檔命名為 %1").arg(path));
        Result result = failed(path, QStringLiteral("檔案 %1 已存在，不會覆蓋").arg(path));
        result.outcome = Outcome::TargetExists;
        return result;
    }
    partial.setAutoRemove(false);

    Result result;
    result.outcome = Outcome::Written;
    result.path = path;
    result.bytes = QFileInfo(path).size();
    result.check = checked;
    return result;
}
