#pragma once

#include "logic/export/ExportFormat.h"
#include "logic/export/ExportTable.h"

#include <QString>

#include <functional>
#include <memory>

class Dialogs;
class ExportWriter;
class Settings;

// The export commands of a score view, from the checks to the message that reports the file:
// the review window's toolbar buttons 3, 4 and 5 and the monitoring console's toolbar copies.
// The caller hands over the rows its grid shows (ExportTable); afterwards, when the outcome says
// the ticks were cleared, it reads its rows again and puts its select-all caption back to
// "全部選取":
//
//     ExportTable table = ExportTable::fromModel(model, fieldNames);
//     table.testMode = mode.testMode;
//     table.subject = review.subject;
//     if (ScoreExports(dialogs, settings, ScoreExports::Origin::Review)
//             .run(ExportFormat::Tsc, table)
//             .ticksCleared)
//         reread();
class ScoreExports {
public:
    // The monitoring console's copies say a little more: they ask for a subject first and report a
    // cancelled save dialog.
    enum class Origin { Review, Monitor };

    struct Outcome {
        QString path; // the file written; empty when none was
        int rows = 0; // rows written
        bool ticksCleared = false;
    };

    ScoreExports(Dialogs& dialogs, const Settings& settings, Origin origin);

    // The caption of the export's toolbar button.
    static QString caption(ExportFormat format);

    Outcome run(ExportFormat format, const ExportTable& table);

    // Every row of the view, ticked or not, once one row is ticked; into a new file the teacher
    // names (a name without extension gets ".TSC").
    Outcome exportTsc(const ExportTable& table);
    // The ticked rows into the fixed RPT file of the drive folder, overwritten each time.
    Outcome exportRpt(const ExportTable& table);
    // The ticked rows into a new workbook the teacher names (a name without extension gets
    // ".xlsx"); in test mode with the student cells.
    Outcome exportWorkbook(const ExportTable& table);
    // Every row of the table, ticked or not, into a new workbook the teacher names (as above),
    // without the student cells; the ticks stay as they are. The collection window's export.
    Outcome exportAllToWorkbook(const ExportTable& table);

private:
    bool subjectChosen(const ExportTable& table);
    bool hasTickedRows(const ExportTable& table);
    // The new file the teacher names; an existing name is refused and the dialog shown again.
    // Empty when the dialog was cancelled.
    QString askNewFile(const QString& title, const QString& filter, const QString& suffix);
    using WriterFactory = std::function<std::unique_ptr<ExportWriter>()>;
    // Opens the file and writes the rows (only the ticked ones when `tickedOnly`); false after
    // telling the teacher why it could not.
    bool write(const WriterFactory& open, const ExportTable& table, bool tickedOnly, int* written,
               const QString& command);
    // Logs the failure under the command's name and shows it.
    void report(const QString& command, const QString& message, const QString& reason);
    // Clears every tick of the view's table; false after telling the teacher why it could not.
    bool clearTicks(const ExportTable& table, const QString& command);

    Dialogs& m_dialogs;
    const Settings& m_settings;
    Origin m_origin;
};
