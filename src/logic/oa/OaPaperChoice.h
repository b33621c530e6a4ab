#pragma once

#include "logic/oa/DispatchPaperModel.h"

#include <QObject>
#include <QString>

class Dialogs;

// Choosing the paper to dispatch: the kind buttons show the papers of one kind, a click on a
// paper's `Selected` cell marks it or takes the mark away (stored at once), a click on a column
// heading sorts by that column, ascending, and a second click on the same heading descending.
class OaPaperChoice : public QObject {
    Q_OBJECT
public:
    explicit OaPaperChoice(Dialogs& dialogs, QObject* parent = nullptr);

    DispatchPaperModel* model() { return &m_model; }
    // Empty before the first kind button.
    QString kind() const { return m_kind; }
    QString sortField() const { return m_sortField; }
    bool isDescending() const { return m_descending; }

    // A kind button: no paper stays marked, then the papers of `kind` are shown; without any,
    // the teacher is told.
    void chooseKind(const QString& kind);
    // A click on a grid cell; only the `Selected` column acts.
    void clickCell(int row, int column);
    // A click on a column heading.
    void sortBy(int column);
    // Reads the papers of the kind again (after a dispatch took the marks away).
    void refresh();

signals:
    void changed();

private:
    bool read();

    Dialogs& m_dialogs;
    DispatchPaperModel m_model;
    QString m_kind;
    QString m_sortField;
    bool m_descending = false;
};
