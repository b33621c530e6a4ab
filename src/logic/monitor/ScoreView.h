#pragma once

#include "grids/ScoreViewModel.h"

#include <QObject>
#include <QVariantList>

class AppContext;
class Dialogs;

// What the test and training score views share: the collection table that their grid shows, the
// subject chosen in their subject list, reading the shown scores again and deleting them.
class ScoreView : public QObject {
    Q_OBJECT
public:
    // The collection table the view shows and how its grid reads and lays it out; `refreshName`
    // names the grid's re-reading in the error log.
    struct Source {
        QString table;
        QString fields;
        ColumnLayout::Grid grid;
        QString sumColumn;
        QString refreshName;
    };

    ScoreView(AppContext& context, Dialogs& dialogs, const Source& source, QObject* parent);

    ScoreViewModel& model() { return *m_model; }
    int subjectIndex() const { return m_subject; }

    // Reads the shown scores again, filter and sort kept; with `onlyIfChanged`, only when the
    // collected scores changed since the last reading.
    void refresh(bool onlyIfChanged = false);
    // refresh(true) with the reading made elsewhere (see ScoreViewModel::refreshQueries).
    QList<SqlReader::Query> refreshQueries() const { return m_model->refreshQueries(); }
    void takeRefresh(const QList<SqlReader::Query>& queries, const QList<SqlRows>& rows);

signals:
    // Button 2 of the toolbar (the input-method sync) does not apply to Japanese.
    void inputMethodButtonEnabled(bool enabled);
    void selectionCaptionReset();
    // Whether the score commands have rows to work on.
    void scoreCommandsEnabled(bool enabled);

protected:
    // Makes `index` (0 for all subjects when out of range) the chosen subject.
    void setSubject(int index, int japanese);
    // True, after warning the teacher, when the grid shows no scores to delete.
    bool warnIfNothingToClear();
    // Untics every row and shows the rows of `filter`; `commandName` names a failure in the log.
    void showFiltered(const ScoreViewModel::Filter& filter, const QString& commandName);
    // Deletes the rows of `where` (with its values) and resets the selection caption; false when
    // that failed (logged under `commandName`).
    // `condition`: what picks the rows ("" for every row), with its values.
    bool deleteRows(const QString& condition, const QVariantList& values,
                    const QString& commandName);
    // Tells the teacher that the scores of the `kind` (session or class) `chosen` are deleted.
    void reportDeleted(const QString& kind, const QString& chosen);

    AppContext& m_context;
    Dialogs& m_dialogs;
    ScoreViewModel* m_model;
    int m_subject = 0;

private:
    QString m_table;
    QString m_refreshName;
};
