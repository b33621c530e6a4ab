/*
 * Runs the `export` command. It parses the arguments into an ExportRequest and refuses an existing
 * TSC or workbook file. It then opens the database for its settings and streams the review
 * window's opening rows, in seat order, into the writer the format picks. The first query column
 * is dropped both from the column list and from every row, so each value stays under its column.
 * The writer is committed only after at least one row was added. Bad arguments, an existing file
 * or no rows give Refused; database and write failures give Failed.
 */
#include "logic/export/ExportSubcommand.h"

#include "core/ExitCode.h"
#include "grids/ColumnLayout.h"
#include "grids/ReviewQuery.h"
#include "logic/export/ExportFailure.h"
#include "logic/export/ExportRequest.h"
#include "logic/export/RptWriter.h"
#include "logic/export/TscWriter.h"
#include "logic/export/WorkbookWriter.h"
#include "logic/shell/SubcommandDatabase.h"
#include "store/Sql.h"

#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {
// TSC gets only the field names, while RPT and the workbook get whole columns with captions. TSC
// and workbook writers are opened with Keep and the RPT writer with Replace. Control reaches
// nullptr only for a format that none of the three cases names.
std::unique_ptr<ExportWriter> openWriter(const ExportRequest& request, const QString& path,
                                         const QList<ExportTable::Column>& columns) {
    QStringList fields;
    for (const ExportTable::Column& column : columns)
        fields << column.field;
    switch (request.format) {
    case ExportFormat::Tsc:
        return std::make_unique<TscWriter>(path, ExportFile::Existing::Keep, fields,
                                           request.subject);
    case ExportFormat::Rpt:
        return std::make_unique<RptWriter>(path, columns);
    case ExportFormat::Workbook:
        return std::make_unique<WorkbookWriter>(path, ExportFile::Existing::Keep, columns,
                                                request.testMode);
    }
    return nullptr;
}
} // namespace

QStringList ExportSubcommand::usage() const {
    return {
        QStringLiteral("export tsc|rpt|xlsx --mode test|practice --subject CHN|ENG|NUM|JPN "
                       "[--session S | --class C] [--out PATH]"),
        QStringLiteral("    匯出成績：覆核視窗開啟時的成績（限定場次或班級時只取該場次或班級），"
                       "每筆都算已選取；"),
        QStringLiteral("    tsc 與 xlsx 需要 --out 且不覆寫既有檔案，"
                       "rpt 未指定 --out 時寫入磁碟資料夾的固定檔名。")};
}

int ExportSubcommand::run(const SubcommandRun& run) {
    const OrFailure<ExportRequest> request = ExportRequest::parse(run.arguments);
    if (!request) {
        run.err << request.failure() << Qt::endl
                << QStringLiteral("用法：score-monitor [--data-dir DIR] ")
                << usage().join(QLatin1Char('\n')) << Qt::endl;
        return ExitCode::Refused;
    }
    // Checked before the database is opened, so a taken path is refused without reading scores.
    // RPT is left out because its writer replaces an existing file.
    if (request->format != ExportFormat::Rpt && QFileInfo::exists(request->out)) {
        run.err << QStringLiteral("檔案已存在，未覆寫：%1").arg(request->out) << Qt::endl;
        return ExitCode::Refused;
    }

    SubcommandDatabase database;
    const std::optional<Settings> settings = database.open(run.dataDir, run.err);
    if (!settings)
        return ExitCode::Failed;
    // An empty out only reaches here for RPT, because the request demands --out for the other two
    // formats.
    const QString path =
        request->out.isEmpty()
            ? RptWriter::fixedPath(settings->driveDir(), request->testMode, request->subject)
            : request->out;

    // The rows the review window opens with, listed by seat as its exports list them.
    const ReviewQuery query =
        ReviewQuery::opening(request->testMode, request->subject, request->scope).inSeatOrder();
    // The view's first column is the tick; every row counts as ticked here.
    QList<ExportTable::Column> columns;
    // mid(1) drops the tick column, and add below drops the same first value from each row, so
    // value i always belongs to column i.
    for (const QString& field : query.columnNames().mid(1))
        columns.append(
            {field, ColumnLayout::reviewCaption(field, request->testMode, request->subject)});

    int rows = 0;
    try {
        const std::unique_ptr<ExportWriter> writer = openWriter(*request, path, columns);
        Sql::forEachRow(query.statement(), query.values(), [&](const QVariantList& row) {
            writer->add(row.mid(1));
            ++rows;
        });
        // Returning here destroys the uncommitted writer, so no file appears under the name.
        if (rows == 0) {
            run.err << QStringLiteral("沒有符合條件的成績，未寫入檔案") << Qt::endl;
            return ExitCode::Refused;
        }
        writer->commit();
    } catch (const ExportFailure& failure) {
        run.err << QStringLiteral("無法匯出：") << failure.text() << Qt::endl;
        // An ExportFailure flagged `existing` counts as Refused, like the early check above; any
        // other export failure counts as Failed.
        return failure.existing ? ExitCode::Refused : ExitCode::Failed;
    } catch (const SqlError& failure) {
        run.err << QStringLiteral("無法讀取成績：") << failure.text() << Qt::endl;
        return ExitCode::Failed;
    }
    run.out << QStringLiteral("已匯出 %1 筆成績至 %2").arg(rows).arg(path) << Qt::endl;
    return ExitCode::Normal;
}
