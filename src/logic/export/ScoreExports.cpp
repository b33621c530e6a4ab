/*
 * Runs the grid windows' score exports from an ExportTable. Each export first checks its
 * preconditions with warnings, then finds a path: the save dialog in askNewFile, or RPT's fixed
 * name. write gets a factory lambda, so the writer is created inside write's try block. After a
 * successful TSC, RPT or single-format workbook export, the collection table's ticks are cleared.
 * Every failure goes through report, and an empty Outcome tells the caller nothing was written.
 */
#include "logic/export/ScoreExports.h"

#include "core/Dialogs.h"
#include "grids/ReviewQuery.h"
#include "logic/export/ExportFailure.h"
#include "logic/export/RptWriter.h"
#include "logic/export/TscWriter.h"
#include "logic/export/WorkbookWriter.h"
#include "records/CollectionTables.h"
#include "store/ErrorLog.h"
#include "store/Settings.h"
#include "store/Sql.h"

#include <QFileInfo>

#include <memory>

namespace {
const QString kTscCommand = QStringLiteral("匯出成績成TSC檔");
const QString kRptCommand = QStringLiteral("匯出成績總表RPT");
const QString kWorkbookCommand = QStringLiteral("匯出成Excel");
const QString kNothingTicked = QStringLiteral("您尚未選取記錄");
const QString kNameTaken = QStringLiteral("該路徑下已有相同檔名，請重新命名檔案名稱");
const QString kNoSubject = QStringLiteral("請先選擇任一科目，再進行操作");
const QString kCancelled = QStringLiteral("未輸入檔名或已取消操作");
const QString kSupportTitle = QStringLiteral("請聯絡Zelmor客服");
const QString kSaved = QStringLiteral("梯次成績已儲存至 ");
} // namespace

ScoreExports::ScoreExports(Dialogs& dialogs, const Settings& settings, Origin origin)
    : m_dialogs(dialogs), m_settings(settings), m_origin(origin) {}

QString ScoreExports::caption(ExportFormat format) {
    switch (format) {
    case ExportFormat::Workbook:
        return kWorkbookCommand;
    case ExportFormat::Tsc:
        return kTscCommand;
    case ExportFormat::Rpt:
        return kRptCommand;
    }
    return {};
}

ScoreExports::Outcome ScoreExports::run(ExportFormat format, const ExportTable& table) {
    switch (format) {
    case ExportFormat::Workbook:
        return exportWorkbook(table);
    case ExportFormat::Tsc:
        return exportTsc(table);
    case ExportFormat::Rpt:
        return exportRpt(table);
    }
    return {};
}

ScoreExports::Outcome ScoreExports::exportTsc(const ExportTable& table) {
    // write is called with tickedOnly false below, so every row of the table goes into the TSC
    // file.
    if (!subjectChosen(table) || !hasTickedRows(table))
        return {};
    if (!TscWriter::knowsSubject(table.subject)) {
        m_dialogs.warning(
            m_origin == Origin::Monitor
                ? QStringLiteral("科目模式判斷別錯誤，原因可能為安裝了Unicode相關字集")
                : QStringLiteral("中英數模式判斷別錯誤，原因可能為安裝了Unicode相關字集"),
            kSupportTitle);
        return {};
    }
    Outcome outcome;
    outcome.path = askNewFile(kTscCommand, QStringLiteral("TSC 檔 (*.TSC)"), QStringLiteral("TSC"));
    if (outcome.path.isEmpty())
        return {};
    const auto open = [&] {
        return std::make_unique<TscWriter>(outcome.path, ExportFile::Existing::Keep, table.fields(),
                                           table.subject);
    };
    if (!write(open, table, false, &outcome.rows, kTscCommand))
        return {};
    m_dialogs.information(outcome.path + QStringLiteral(" 匯出成績筆數共 ") +
                              QString::number(outcome.rows) + QStringLiteral("筆"),
                          QStringLiteral("檔案匯出成功"));
    outcome.ticksCleared = clearTicks(table, kTscCommand);
    return outcome;
}

ScoreExports::Outcome ScoreExports::exportRpt(const ExportTable& table) {
    if (!subjectChosen(table))
        return {};
    // RPT needs rows but not ticked ones. With rows but none ticked, write adds nothing and the
    // committed file is empty.
    if (table.rows.isEmpty()) {
        m_dialogs.warning(kNothingTicked);
        return {};
    }
    Outcome outcome;
    // No dialog here: the path is the fixed RPT name, and the RPT writer replaces any file already
    // there.
    outcome.path = RptWriter::fixedPath(m_settings.driveDir(), table.testMode, table.subject);
    const auto open = [&] {
        return std::make_unique<RptWriter>(outcome.path, table.columns);
    };
    if (!write(open, table, true, &outcome.rows, kRptCommand))
        return {};
    m_dialogs.information(kSaved + outcome.path);
    outcome.ticksCleared = clearTicks(table, kRptCommand);
    return outcome;
}

ScoreExports::Outcome ScoreExports::exportWorkbook(const ExportTable& table) {
    if (!subjectChosen(table) || !hasTickedRows(table))
        return {};
    Outcome outcome;
    outcome.path = askNewFile(kWorkbookCommand, QStringLiteral("Excel 活頁簿 (*.xlsx)"),
                              QStringLiteral("xlsx"));
    if (outcome.path.isEmpty())
        return {};
    const auto open = [&] {
        return std::make_unique<WorkbookWriter>(outcome.path, ExportFile::Existing::Keep,
                                                table.columns, table.testMode);
    };
    if (!write(open, table, true, &outcome.rows, kWorkbookCommand))
        return {};
    m_dialogs.information(kSaved + outcome.path);
    outcome.ticksCleared = clearTicks(table, kWorkbookCommand);
    return outcome;
}

ScoreExports::Outcome ScoreExports::exportAllToWorkbook(const ExportTable& table) {
    // Skips the subject and tick checks, writes every row with the practice layout (testMode
    // false), and clears no ticks.
    if (table.rows.isEmpty()) {
        m_dialogs.warning(QStringLiteral("沒有任何學生成績"));
        return {};
    }
    Outcome outcome;
    outcome.path = askNewFile(kWorkbookCommand, QStringLiteral("Excel 活頁簿 (*.xlsx)"),
                              QStringLiteral("xlsx"));
    if (outcome.path.isEmpty())
        return {};
    const auto open = [&] {
        return std::make_unique<WorkbookWriter>(outcome.path, ExportFile::Existing::Keep,
                                                table.columns, false);
    };
    if (!write(open, table, false, &outcome.rows, kWorkbookCommand))
        return {};
    m_dialogs.information(kSaved + outcome.path);
    return outcome;
}

bool ScoreExports::subjectChosen(const ExportTable& table) {
    // Windows of Review origin pass without a subject; the other origins need a non-blank one.
    if (m_origin == Origin::Review || !table.subject.trimmed().isEmpty())
        return true;
    m_dialogs.warning(kNoSubject);
    return false;
}

bool ScoreExports::hasTickedRows(const ExportTable& table) {
    if (table.anyTicked())
        return true;
    m_dialogs.warning(kNothingTicked);
    return false;
}

QString ScoreExports::askNewFile(const QString& title, const QString& filter,
                                 const QString& suffix) {
    for (;;) {
        QString path = m_dialogs.saveFileName(title, m_settings.driveDir(), filter);
        if (path.isEmpty()) {
            // A cancelled dialog is announced only to a Monitor window; every origin gets an empty
            // path back.
            if (m_origin == Origin::Monitor)
                m_dialogs.information(kCancelled);
            return QString();
        }
        // The suffix is applied before the exists check, so the check tests the name that will
        // actually be written.
        path = ExportFile::withExtension(path, suffix);
        if (!QFileInfo::exists(path))
            return path;
        m_dialogs.warning(kNameTaken);
    }
}

bool ScoreExports::write(const WriterFactory& open, const ExportTable& table, bool tickedOnly,
                         int* written, const QString& command) {
    QString reason;
    try {
        // The writer is created inside the try, so a failure to open the file is reported like one
        // while adding rows. On a throw, the uncommitted writer is destroyed and leaves no file.
        const std::unique_ptr<ExportWriter> writer = open();
        for (const ExportTable::Row& row : table.rows) {
            if (tickedOnly && !row.ticked)
                continue;
            writer->add(row.values);
            ++*written;
        }
        writer->commit();
        return true;
    } catch (const ExportFailure& failure) {
        reason = failure.text();
    } catch (const SqlError& failure) {
        reason = failure.text();
    }
    // Reached only after one of the catches; `written` may already count some rows, but the caller
    // discards the Outcome on false.
    report(command, QStringLiteral("匯出失敗，檔案未寫入："), reason);
    return false;
}

void ScoreExports::report(const QString& command, const QString& message, const QString& reason) {
    // The failure is written to the error log before the dialog shows it.
    ErrorLog(m_settings).write(command, reason, QString(), QString());
    m_dialogs.critical(message + reason);
}

bool ScoreExports::clearTicks(const ExportTable& table, const QString& command) {
    try {
        // A failure here is reported, but the exported file stays written, and the false result
        // becomes ticksCleared.
        CollectionTables::clearTicks(ReviewQuery::table(table.testMode));
    } catch (const SqlError& failure) {
        report(command, QStringLiteral("檔案已匯出，但無法清除選取記號："), failure.text());
        return false;
    }
    return true;
}
