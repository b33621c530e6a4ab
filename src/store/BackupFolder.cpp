/*
 * Keeps dated copies of the database in the backups folder. freeName builds an unused name from
 * the clock and the reason, take writes the copy through DatabaseBackup and then prunes, and
 * takeDaily skips a day the folder already covers. Only names matching the copy pattern are
 * listed, dated or pruned, and since names start with the timestamp, sorting by name sorts by age.
 */
#include "store/BackupFolder.h"

#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Zovidizi-<yyyyMMdd>-<HHmmss>-<reason>[-<n>].rer; the date comes first so names sort by age.
const QRegularExpression
    kCopyName(QStringLiteral("^Zovidizi-(\\d{8})-\\d{6}-(daily|clearing)(-\\d+)?\\.rer$"));

QString reasonWord(BackupFolder::Reason reason) {
    return reason == BackupFolder::Reason::Daily ? QStringLiteral("daily")
                                                 : QStringLiteral("clearing");
}
} // namespace

BackupFolder::BackupFolder(const QString& dataDir, int keep, Clock clock)
    : m_dataDir(dataDir), m_keep(keep),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

QString BackupFolder::path() const {
    return QDir(m_dataDir).filePath(QString::fromLatin1(kFolderName));
}

QStringList BackupFolder::files() const {
    QStringList copies;
    for (const QString& name : QDir(path()).entryList(QDir::Files, QDir::Name)) {
        if (kCopyName.match(name).hasMatch())
            copies << name;
    }
    return copies;
}

bool BackupFolder::hasCopyOf(const QDate& day) const {
    const QString stamp = day.toString(QStringLiteral("yyyyMMdd"));
    for (const QString& name : files()) {
        if (kCopyName.match(name).captured(1) == stamp)
            return true;
    }
    return false;
}

QString BackupFolder::freeName(Reason reason) const {
    const QString stem =
        QStringLiteral("Zovidizi-%1-%2")
            .arg(m_clock().toString(QStringLiteral("yyyyMMdd-HHmmss")), reasonWord(reason));
    const QDir folder(path());
    QString name = stem + QStringLiteral(".rer");
    // Same second and reason: the next copy gets -2, then -3, and so on.
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n)
        name = QStringLiteral("%1-%2.rer").arg(stem).arg(n);
    return folder.filePath(name);
}

DatabaseBackup::Result BackupFolder::take(Reason reason) {
    // The returned result keeps its default outcome, Failed.
    if (!QDir().mkpath(path())) {
        DatabaseBackup::Result result;
        result.path = path();
        result.error = QStringLiteral("無法建立備份資料夾 %1").arg(path());
        return result;
    }
    DatabaseBackup::Result result =
        DatabaseBackup::write(Database::filePath(m_dataDir), freeName(reason));
    // Pruning follows only a written copy, so a failed copy never costs an old one.
    if (result.outcome == DatabaseBackup::Outcome::Written)
        removeOldest();
    return result;
}

std::optional<DatabaseBackup::Result> BackupFolder::takeDaily() {
    // The date is read from any copy's name, so a clearing copy taken today also counts as
    // today's.
    if (!enabled() || hasCopyOf(m_clock().date()))
        return std::nullopt;
    return take(Reason::Daily);
}

void BackupFolder::removeOldest() const {
    const QStringList copies = files();
    const QDir folder(path());
    // With keep 3 and five copies, indices 0 and 1, the two oldest, are removed.
    for (qsizetype i = 0; i + m_keep < copies.size(); ++i)
        QFile::remove(folder.filePath(copies.at(i)));
}
