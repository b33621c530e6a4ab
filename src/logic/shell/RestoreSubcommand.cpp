/*
 * Runs the restore subcommand. It checks that exactly one non-option argument names the backup,
 * takes the folder's console lock through SingleInstance, then hands the file to DatabaseRestore
 * and turns the outcome into terminal lines and an ExitCode. The lock object lives on run's stack,
 * so the lock is let go only when run returns, after the restore has finished.
 */
#include "logic/shell/RestoreSubcommand.h"

#include "core/ExitCode.h"
#include "logic/shell/SingleInstance.h"

#include "store/DatabaseRestore.h"

#include <QDir>
#include <QTextStream>

namespace {
// Holds the folder's console lock for the whole restore, so that no console starts on a
// database that is being replaced. A folder that does not exist yet is made: a backup can be
// restored onto a new machine.
int holdLock(SingleInstance& lock, const QString& dataDir, QTextStream& err) {
    // A missing folder is made and the lock is tried once more. A second NoFolder falls through to
    // the "cannot write" message.
    SingleInstance::Result held = lock.acquire();
    if (held == SingleInstance::Result::NoFolder) {
        if (!QDir().mkpath(dataDir)) {
            err << QStringLiteral("無法建立資料夾 %1。").arg(dataDir) << Qt::endl;
            return ExitCode::Failed;
        }
        held = lock.acquire();
    }
    switch (held) {
    case SingleInstance::Result::Acquired:
        // run treats any nonzero result as a stop, so this case depends on ExitCode::Normal being
        // zero.
        return ExitCode::Normal;
    case SingleInstance::Result::AlreadyRunning:
        err << QStringLiteral("主控台正在使用資料夾 %1，不能還原；請先結束主控台再執行。")
                   .arg(dataDir)
            << Qt::endl;
        return ExitCode::Refused;
    case SingleInstance::Result::NoFolder:
    case SingleInstance::Result::Unwritable:
        break;
    }
    err << QStringLiteral("資料夾 %1 無法寫入。").arg(dataDir) << Qt::endl;
    return ExitCode::Failed;
}
} // namespace

QStringList RestoreSubcommand::usage() const {
    return {QStringLiteral("restore FILE  以備份檔 FILE 取代資料庫（主控台須先結束），"
                           "目前的資料庫改名保留在旁邊")};
}

int RestoreSubcommand::run(const SubcommandRun& run) {
    // Example: "restore a.db b.db" (two arguments) and "restore --force" (an option) both get the
    // usage line and ExitCode::Refused.
    if (run.arguments.size() != 1 || run.arguments.first().startsWith(QLatin1Char('-'))) {
        run.err << QStringLiteral("用法：score-monitor [--data-dir DIR] restore FILE") << Qt::endl;
        return ExitCode::Refused;
    }
    SingleInstance lock(run.dataDir);
    if (const int refused = holdLock(lock, run.dataDir, run.err))
        return refused;

    const DatabaseRestore::Result result = DatabaseRestore::run(run.arguments.first(), run.dataDir);
    switch (result.outcome) {
    case DatabaseRestore::Outcome::Restored:
        // The source is shown as a cleaned absolute path. Example: "../b.db" run from /home/t/x is
        // shown as /home/t/b.db.
        run.out << QStringLiteral("已還原資料庫：%1（來自 %2）")
                       .arg(result.database, QDir::cleanPath(QDir::current().absoluteFilePath(
                                                 run.arguments.first())))
                << Qt::endl;
        run.out << (result.keptAs.isEmpty()
                        ? QStringLiteral("資料夾原本沒有資料庫。")
                        : QStringLiteral("原本的資料庫保留為：%1").arg(result.keptAs))
                << Qt::endl;
        for (const QString& line : result.check.report(result.bytes))
            run.out << line << Qt::endl;
        return ExitCode::Normal;
    case DatabaseRestore::Outcome::Refused:
        // Only a refusal adds the line that the database was not changed. A failure prints the
        // error alone.
        run.err << result.error << QStringLiteral("\n資料庫未變更。") << Qt::endl;
        return ExitCode::Refused;
    case DatabaseRestore::Outcome::Failed:
        break;
    }
    run.err << result.error << Qt::endl;
    return ExitCode::Failed;
}
