#include "store/DatabaseRestore.h"

#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

#include <initializer_list>

namespace {
// The hidden copy a restore checks before it puts it in place ("-wal" and "-shm" beside it).
constexpr const char* kCopyPrefix = ".Zovidizi.rer.restore-";
} // namespace

namespace {
// SQLite's companion files of a database in write-ahead-log mode: they travel with it.
const std::initializer_list<const char*> kCompanions = {"-wal", "-shm"};

DatabaseRestore::Result outcome(DatabaseRestore::Outcome kind, const QString& error) {
    DatabaseRestore::Result result;
    result.outcome = kind;
    result.error = error;
    return result;
}

bool copyInto(const QString& source, QFile& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (target.write(block) != block.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && target.flush() && ::fsync(target.handle()) == 0;
}

// A backup copied from a database that was not closed may have committed rows only in its
// write-ahead log; the copy takes the log along so that opening it brings them in.
bool copyLog(const QString& backup, const QString& copy) {
    const QString log = backup + QStringLiteral("-wal");
    if (!QFileInfo::exists(log))
        return true;
    QFile target(copy + QStringLiteral("-wal"));
    return target.open(QIODevice::WriteOnly) && copyInto(log, target);
}

// Renames the database and its companion files; on a failure part-way, what was renamed goes
// back.
bool renameWithCompanions(const QString& from, const QString& to) {
    if (!QFile::rename(from, to))
        return false;
    QStringList moved;
    for (const char* companion : kCompanions) {
        const QString suffix = QString::fromLatin1(companion);
        if (!QFileInfo::exists(from + suffix))
            continue;
        if (!QFile::rename(from + suffix, to + suffix)) {
            for (const QString& back : moved)
                QFile::rename(to + back, from + back);
            QFile::rename(to, from);
            return false;
        }
        moved << suffix;
    }
    return true;
}
} // namespace

void DatabaseRestore::removeLeftovers(const QString& dataDir) {
    const QDir folder(dataDir);
    const QStringList leftovers =
        folder.entryList({QString::fromLatin1(kCopyPrefix) + QLatin1Char('*')},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers)
        QFile::remove(folder.filePath(name));
}

QString DatabaseRestore::keptName(const QDateTime& when) {
    return QStringLiteral("Zovidizi-before-restore-%1.rer")
        .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

DatabaseRestore::Result DatabaseRestore::run(const QString& backup, const QString& dataDir,
                                             const Clock& clock) {
    const QFileInfo source(backup);
    if (!source.isFile())
        return outcome(Outcome::Refused, QStringLiteral("找不到備份檔 %1").arg(backup));
    if (!source.isReadable())
        return outcome(Outcome::Refused, QStringLiteral("無法讀取備份檔 %1").arg(backup));
    if (!QDir().mkpath(dataDir))
        return outcome(Outcome::Failed, QStringLiteral("無法建立資料夾 %1").arg(dataDir));

    removeLeftovers(dataDir);
    QTemporaryFile copy(
        QDir(dataDir).filePath(QString::fromLatin1(kCopyPrefix) + QStringLiteral("XXXXXX")));
    if (!copy.open() || !copyInto(backup, copy) || !copyLog(backup, copy.fileName()))
        return outcome(Outcome::Failed, QStringLiteral("無法將備份檔 %1 複製到 %2：%3")
                                            .arg(backup, dataDir, copy.errorString()));
    copy.close();

    QString detail;
    const Database::OpenResult opened = Database::openFile(copy.fileName(), &detail);
    DatabaseCheck check;
    if (opened == Database::OpenResult::Ok)
        check = DatabaseCheck::run();
    // Closing folds the copy's log into it: what goes into place is one file.
    Database::close();
    QFile::remove(copy.fileName() + QStringLiteral("-wal"));
    QFile::remove(copy.fileName() + QStringLiteral("-shm"));
    // The reason names the backup, not the hidden copy it was found in.
    if (opened != Database::OpenResult::Ok)
        return outcome(Outcome::Refused, QStringLiteral("備份檔 %1 無法使用：%2")
                                             .arg(backup, detail.replace(copy.fileName(), backup)));
    if (!check.ok())
        return outcome(Outcome::Refused,
                       QStringLiteral("備份檔 %1 無法使用：%2").arg(backup, check.problem));

    Result result;
    result.database = Database::filePath(dataDir);
    result.check = check;
    if (QFileInfo::exists(result.database)) {
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        QString kept = QDir(dataDir).filePath(keptName(now));
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = QDir(dataDir).filePath(
                keptName(now).replace(QStringLiteral(".rer"), QStringLiteral("-%1.rer").arg(n)));
        if (!renameWithCompanions(result.database, kept))
            return outcome(Outcome::Failed,
                           QStringLiteral("無法將目前的資料庫 %1 改名保留").arg(result.database));
        result.keptAs = kept;
    }
    if (!QFile::rename(copy.fileName(), result.database)) {
        if (!result.keptAs.isEmpty())
            renameWithCompanions(result.keptAs, result.database);
        return outcome(
            Outcome::Failed,
            QStringLiteral("無法將備份放到 %1；目前的資料庫未變更").arg(result.database));
    }
    copy.setAutoRemove(false);
    result.outcome = Outcome::Restored;
    result.bytes = QFileInfo(result.database).size();
    return result;
}
