/*
 * Runs the two automatic backups through a BackupFolder built from the data folder and the
 * backup/keep setting, and turns a backup that did not land into a dialog: a warning after the
 * daily one, a yes/no question before a clearing.
 */
#include "logic/shell/AutomaticBackups.h"

#include "core/Dialogs.h"
#include "store/BackupFolder.h"
#include "store/Settings.h"

namespace {
const QString kTitle = QStringLiteral("資料庫備份");
} // namespace

void AutomaticBackups::daily(const Settings& settings, Dialogs& dialogs) {
    BackupFolder folder(settings.dataDir, settings.backupKeep);
    const std::optional<DatabaseBackup::Result> result = folder.takeDaily();
    // An empty result raises no warning; only a result whose outcome is not Written does, and
    // daily returns either way, so start-up never stops here.
    if (result && result->outcome != DatabaseBackup::Outcome::Written)
        dialogs.warning(
            QStringLiteral("今天的資料庫備份沒有完成，系統仍會啟動。\n%1").arg(result->error),
            kTitle);
}

bool AutomaticBackups::beforeClearing(const Settings& settings, Dialogs& dialogs) {
    BackupFolder folder(settings.dataDir, settings.backupKeep);
    if (!folder.enabled())
        return true;
    const DatabaseBackup::Result result = folder.take(BackupFolder::Reason::Clearing);
    if (result.outcome == DatabaseBackup::Outcome::Written)
        return true;
    return dialogs.question(QStringLiteral("清除成績前的資料庫備份沒有完成：\n%1\n\n"
                                           "仍要清除這些成績嗎？")
                                .arg(result.error),
                            kTitle, Dialogs::Icon::Warning);
}
