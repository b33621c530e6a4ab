/*
 * Starts the console in a fixed order: the instance lock, cleanup of leftover restore files, the
 * administrator as current user, the settings, the database, the daily backup, then the school's
 * name and code. A failing step stores a terminal line in m_failureLine and shows a dialog. run
 * then writes that line to the error log and returns StartupFailed. m_instance keeps the lock for
 * as long as this object lives. initDatabase is a separate path that creates a new database and
 * settings file without taking the lock.
 */
#include "logic/shell/StartupSequence.h"

#include "store/ErrorLog.h"
#include "store/Sql.h"

#include "core/AppContext.h"
#include "core/ExitCode.h"
#include "logic/shell/AutomaticBackups.h"
#include "logic/shell/SingleInstance.h"
#include "store/DatabaseRestore.h"

#include "core/Dialogs.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/SettingsFile.h"
#include "store/TextScrambler.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace {
QString unscrambledOrEmpty(const QVariant& value) {
    // A NULL column becomes an empty string and is not passed to unscramble.
    return value.isNull() ? QString() : TextScrambler::unscramble(value.toString());
}
} // namespace

StartupSequence::StartupSequence(AppContext& context, Dialogs& dialogs)
    : m_context(context), m_dialogs(dialogs) {}

StartupSequence::~StartupSequence() = default;

QString StartupSequence::duplicateMessage() {
    return QStringLiteral("QMX網路成績監控程式已在執行中...");
}

QString StartupSequence::duplicateTitle() {
    return QStringLiteral("系統重複執行");
}

int StartupSequence::run(const QString& dataDir) {
    if (!start(dataDir)) {
        // The terminal line is gone with the terminal, the dialog with its click: the log keeps
        // why the console did not start.
        ErrorLog(dataDir).write(QStringLiteral("frm_MDI_Load"), m_failureLine,
                                QString::number(ExitCode::StartupFailed), QStringLiteral("無"));
        return ExitCode::StartupFailed;
    }
    return ExitCode::Normal;
}

bool StartupSequence::start(const QString& dataDir) {
    if (!holdInstanceLock(dataDir))
        return false;
    // Runs only once this process holds the folder's lock, or the folder is missing, so no running
    // console or restore is using those files.
    DatabaseRestore::removeLeftovers(dataDir);
    m_context.currentUser = AppContext::administrator();
    // The settings are loaded before the database; when they fail, the database is never opened.
    if (!loadSettings(dataDir) || !openDatabase(dataDir))
        return false;
    // Needs the settings loaded above, so it comes after them and after the database opened.
    AutomaticBackups::daily(m_context.settings, m_dialogs);
    readSchoolIdentity();
    return true;
}

bool StartupSequence::holdInstanceLock(const QString& dataDir) {
    m_instance = std::make_unique<SingleInstance>(dataDir);
    switch (m_instance->acquire()) {
    case SingleInstance::Result::Acquired:
    case SingleInstance::Result::NoFolder: // the database check below reports the missing folder
        return true;
    case SingleInstance::Result::AlreadyRunning:
        m_failureLine =
            QStringLiteral(
                "score-monitor 已在這個資料夾執行中：%1（一個資料夾同時只能有一個主控台）")
                .arg(dataDir);
        m_dialogs.message(duplicateMessage(), duplicateTitle(), Dialogs::Icon::Warning);
        return false;
    case SingleInstance::Result::Unwritable:
        m_failureLine =
            QStringLiteral("資料夾 %1 無法寫入：請確認權限，或用 --data-dir 指定另一個資料夾")
                .arg(dataDir);
        m_dialogs.critical(
            QStringLiteral("資料夾 %1 無法寫入，請確認權限後再執行本程式").arg(dataDir));
        return false;
    }
    // Reached only for a value outside the enum, which counts as a failure.
    return false;
}

bool StartupSequence::loadSettings(const QString& dataDir) {
    OrFailure<Settings> settings = Settings::load(dataDir);
    if (!settings) {
        // The failure text, then the settings file's path in parentheses on a second line.
        m_failureLine = QStringLiteral("%1\n（%2）")
                            .arg(settings.failure(),
                                 QDir(dataDir).filePath(QString::fromLatin1(Settings::kFileName)));
        m_dialogs.critical(settings.failure());
        return false;
    }
    m_context.settings = std::move(*settings);
    return true;
}

bool StartupSequence::openDatabase(const QString& dataDir) {
    const QFileInfo file(Database::filePath(dataDir));
    // A database file that exists but cannot be written is refused before opening. A missing file
    // passes on, and Database::open reports it as Missing.
    if (file.isFile() && !file.isWritable()) {
        m_failureLine = QStringLiteral("資料庫 %1 無法寫入：請確認權限").arg(file.filePath());
        m_dialogs.critical(
            QStringLiteral("資料庫 %1 無法寫入，請確認權限後再執行本程式").arg(file.filePath()));
        return false;
    }
    QString detail;
    switch (Database::open(dataDir, &detail)) {
    case Database::OpenResult::Ok:
        return true;
    case Database::OpenResult::Missing:
        m_failureLine = QStringLiteral("找不到資料庫 %1：請先執行 score-monitor --data-dir %2 "
                                       "--init-db 建立一個新的資料庫")
                            .arg(file.filePath(), dataDir);
        break;
    case Database::OpenResult::Damaged:
        // The teacher sees the fixed message; the technical reason goes to the terminal.
        m_failureLine = QStringLiteral("資料庫 %1 無法使用：%2").arg(file.filePath(), detail);
        break;
    }
    // Missing and Damaged both show the same fixed dialog; only the terminal line differs.
    m_dialogs.critical(Database::missingMessage());
    return false;
}

void StartupSequence::readSchoolIdentity() {
    // Reset first, so a failed or empty query leaves both fields empty rather than holding earlier
    // values.
    m_context.school = SchoolIdentity();
    try {
        const std::optional<QVariantList> row =
            Sql::firstRow(QStringLiteral("SELECT SchoolName, SchoolScode FROM teacherset"));
        if (row) {
            m_context.school.name = unscrambledOrEmpty(row->at(0));
            m_context.school.code = unscrambledOrEmpty(row->at(1));
        }
    } catch (const SqlError& error) {
        // The console works without the school's name; the student PCs are told there is none.
        ErrorLog(m_context.settings).write(QStringLiteral("frm_MDI_Load"), error);
    }
}

// `report` must not be null. An existing database file gives Refused and is left as it is.
// Database::close runs after create whether or not create failed. The settings file is written
// only when it is missing, and a failure to write it is added to the report while the result stays
// Normal.
int StartupSequence::initDatabase(const QString& dataDir, QString* report) {
    if (QFileInfo::exists(Database::filePath(dataDir))) {
        *report = QStringLiteral("資料庫 %1 已存在，不會覆蓋；若要重新建立，請先移走舊檔。\n")
                      .arg(Database::filePath(dataDir));
        return ExitCode::Refused;
    }
    const Failure notCreated = Database::create(dataDir);
    Database::close();
    if (notCreated) {
        *report = *notCreated + QLatin1Char('\n');
        return ExitCode::StartupFailed;
    }
    *report = QStringLiteral("已建立資料庫：%1\n").arg(Database::filePath(dataDir));
    SettingsFile settings(dataDir);
    const OrFailure<bool> written = settings.writeWhenMissing();
    if (!written)
        *report += written.failure() + QLatin1Char('\n');
    else if (*written)
        *report += QStringLiteral("已寫入設定檔：%1（每個設定都附有說明；改完重新啟動主控台）\n")
                       .arg(settings.path());
    return ExitCode::Normal;
}
