/*
 * Wraps a ScoreViewModel built from the Source and owned as a QObject child. The table and refresh
 * name are kept for deleting and logging. Each reading path logs any SqlError and still emits
 * scoreCommandsEnabled from the model's current row count. That way the score buttons follow
 * whatever the model holds after either outcome.
 */
#include "logic/monitor/ScoreView.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "grids/ScoreViewModel.h"
#include "records/CollectionTables.h"
#include "store/ErrorLog.h"
#include "store/Sql.h"

ScoreView::ScoreView(AppContext& context, Dialogs& dialogs, const Source& source, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs),
      m_model(new ScoreViewModel(context, source.table, source.fields, source.grid,
                                 source.sumColumn, this)),
      m_table(source.table), m_refreshName(source.refreshName) {}

void ScoreView::setSubject(int index, int japanese) {
    // `japanese` is the index of the Japanese entry. With `japanese` = 5, index 7 becomes 0 and
    // enables the button, while index 5 disables it.
    m_subject = index >= 0 && index <= japanese ? index : 0;
    emit inputMethodButtonEnabled(m_subject != japanese);
}

void ScoreView::refresh(bool onlyIfChanged) {
    try {
        // With `onlyIfChanged` and nothing changed, this returns before the emit, leaving the
        // buttons as they were.
        if (onlyIfChanged && !m_model->requeryIfChanged())
            return;
        if (!onlyIfChanged)
            m_model->requery();
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(m_refreshName, error);
    }
    emit scoreCommandsEnabled(m_model->rowCount() > 0);
}

void ScoreView::takeRefresh(const QList<SqlReader::Query>& queries, const QList<SqlRows>& rows) {
    m_model->takeRefresh(queries, rows);
    emit scoreCommandsEnabled(m_model->rowCount() > 0);
}

bool ScoreView::warnIfNothingToClear() {
    // A model that is not bound counts as empty, just like one with no rows.
    if (m_model->isBound() && m_model->rowCount() > 0)
        return false;
    m_dialogs.warning(QStringLiteral("沒有任何學生成績"));
    return true;
}

void ScoreView::showFiltered(const ScoreViewModel::Filter& filter, const QString& commandName) {
    try {
        // Ticks are cleared in the table before the filter is shown, so the newly filtered rows
        // start unticked.
        CollectionTables::clearTicks(m_table);
        m_model->show(filter);
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(commandName, error);
    }
    emit scoreCommandsEnabled(m_model->rowCount() > 0);
}

bool ScoreView::deleteRows(const QString& condition, const QVariantList& values,
                           const QString& commandName) {
    try {
        CollectionTables::deleteRows(m_table, condition, values);
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(commandName, error);
        return false;
    }
    // The caption is reset only after a successful delete; the model is not re-read here.
    emit selectionCaptionReset();
    return true;
}

void ScoreView::reportDeleted(const QString& kind, const QString& chosen) {
    m_dialogs.information(QStringLiteral("已收錄") + kind + QStringLiteral(" ") + chosen +
                              QStringLiteral(" 的學生成績資料已刪除"),
                          QStringLiteral("刪除成功"));
}
