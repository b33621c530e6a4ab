/*
 * Checks the single FILE argument before touching the database, then opens the database, writes
 * the backup and maps the outcome to an exit code: Normal with a report, Refused for bad usage or
 * an existing target, Failed otherwise.
 */
#include "logic/shell/BackupSubcommand.h"

#include "core/ExitCode.h"
#include "logic/shell/SubcommandDatabase.h"

#include "store/Database.h"
#include "store/DatabaseBackup.h"

#include <QFileInfo>
#include <QTextStream>

QStringList BackupSubcommand::usage() const {
    return {QStringLiteral("backup FILE  將資料庫的一致備份寫入新檔 FILE（主控台執行中也可以），"
                           "檢查後列出大小與各資料表筆數")};
}

int BackupSubcommand::run(const SubcommandRun& run) {
    if (run.arguments.size() != 1 || run.arguments.first().startsWith(QLatin1Char('-'))) {
        run.err << QStringLiteral("用法：score-monitor [--data-dir DIR] backup FILE") << Qt::endl;
        return ExitCode::Refused;
    }
    const QFileInfo target(run.arguments.first());
    // An existing file is refused here rather than overwritten; the TargetExists outcome below
    // covers the same case when write itself finds the file, and is also reported as Refused.
    if (target.exists()) {
        run.err << QStringLiteral("檔案 %1 已存在，不會覆蓋；請指定新的檔名。")
                       .arg(target.absoluteFilePath())
                << Qt::endl;
        return ExitCode::Refused;
    }
    if (!QFileInfo(target.absolutePath()).isDir()) {
        run.err << QStringLiteral("資料夾 %1 不存在。").arg(target.absolutePath()) << Qt::endl;
        return ExitCode::Refused;
    }

    SubcommandDatabase database;
    if (!database.open(run.dataDir, run.err))
        return ExitCode::Failed;
    const DatabaseBackup::Result result =
        DatabaseBackup::write(Database::filePath(run.dataDir), target.absoluteFilePath());
    switch (result.outcome) {
    case DatabaseBackup::Outcome::Written:
        run.out << QStringLiteral("已寫入備份：%1").arg(result.path) << Qt::endl;
        for (const QString& line : result.check.report(result.bytes))
            run.out << line << Qt::endl;
        return ExitCode::Normal;
    case DatabaseBackup::Outcome::TargetExists:
        run.err << result.error << Qt::endl;
        return ExitCode::Refused;
    // Failed falls through to the shared error output after the switch, so it ends with the same
    // message and exit code as any outcome not handled above.
    case DatabaseBackup::Outcome::Failed:
        break;
    }
    run.err << result.error << Qt::endl;
    return ExitCode::Failed;
}
