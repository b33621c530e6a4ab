#pragma once

#include "store/DatabaseBackup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The console's own backups in DIR/backups: one copy of the database per file, named by when
// and why it was taken (Zovidizi-20250612-081500-daily.rer). After each new copy the oldest
// beyond the kept number go; files of any other name in the folder are never touched.
class BackupFolder {
public:
    using Clock = std::function<QDateTime()>;

    enum class Reason {
        Daily,    // the first start of a day
        Clearing, // before collected scores are deleted
    };

    static constexpr const char* kFolderName = "backups";

    // `keep` copies are kept (0: the folder takes none). The clock names the copies and decides
    // what "today" is; the system clock when none is given.
    BackupFolder(const QString& dataDir, int keep, Clock clock = {});

    QString path() const;
    bool enabled() const { return m_keep > 0; }
    // The console's copies in the folder, oldest first.
    QStringList files() const;
    bool hasCopyOf(const QDate& day) const;

    // Writes a copy of the database now, then removes the oldest beyond the kept number.
    // Nothing is removed when the copy fails.
    DatabaseBackup::Result take(Reason reason);
    // Takes the day's copy unless the folder holds one of today already or takes none; nullopt
    // when nothing was to be done.
    std::optional<DatabaseBackup::Result> takeDaily();

private:
    QString freeName(Reason reason) const;
    void removeOldest() const;

    QString m_dataDir;
    int m_keep;
    Clock m_clock;
};
