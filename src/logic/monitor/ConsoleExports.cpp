#include "logic/monitor/ConsoleExports.h"

#include "core/AppContext.h"
#include "grids/ScoreViewModel.h"
#include "logic/export/ScoreExports.h"
#include "logic/monitor/ScoreView.h"

namespace {
// The model reads each row's key with the view's fields; it is not a column of the view.
const QString kRowKey = QStringLiteral("RowKey");
} // namespace

ConsoleExports::ConsoleExports(const AppContext& context, Dialogs& dialogs, ScoreView& view,
                               bool testMode, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs), m_view(view), m_testMode(testMode) {}

QList<ExportFormat> ConsoleExports::formats(bool testMode) {
    if (testMode)
        return {ExportFormat::Workbook, ExportFormat::Tsc, ExportFormat::Rpt};
    return {ExportFormat::Workbook, ExportFormat::Rpt};
}

void ConsoleExports::run(ExportFormat format) {
    ScoreViewModel& model = m_view.model();
    QStringList fields;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString field = model.fieldName(column);
        fields << (field.compare(kRowKey, Qt::CaseInsensitive) == 0 ? QString() : field);
    }
    ExportTable table = ExportTable::fromModel(model, fields);
    table.testMode = m_testMode;
    if (model.sort().isEmpty())
        table.orderBySeat();
    // The test view's "所有科目" mixes the subjects, so no subject is chosen there; the training
    // view counts it as Chinese.
    if (!m_testMode || m_view.subjectIndex() != 0)
        table.subject = m_context.review.subject.toUpper();

    ScoreExports exports(m_dialogs, m_context.settings, ScoreExports::Origin::Monitor);
    if (exports.run(format, table).ticksCleared) {
        m_view.refresh();
        emit ticksCleared();
    }
}
