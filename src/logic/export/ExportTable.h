#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QAbstractItemModel;

// The rows of a score view as an export sees them: the columns after the tick column (field name
// and grid caption, hidden columns included), the rows in the order the view shows them with
// their values as read from the database, and each row's tick.
struct ExportTable {
    struct Column {
        QString field;
        QString caption;
    };
    struct Row {
        QVariantList values; // one per column
        bool ticked = false;
    };

    bool testMode = true;
    QString subject; // the view's subject code, any letter case; empty when none is chosen
    QList<Column> columns;
    QList<Row> rows;

    // The position of a column by field name, in any letter case; -1 when there is none.
    int columnOf(const QString& field) const;
    QStringList fields() const;
    QStringList captions() const;
    bool anyTicked() const;

    // Puts the rows in seat order: test scores by seat number (`TestNum`, session and seat),
    // practice scores by class and seat in the class (`ClassName`, `ClassNum`); rows without a
    // seat go last, rows of one seat keep their order. An export of a view the teacher has not
    // sorted lists its rows so rather than in the order they were handed in.
    void orderBySeat();

    // Reads every row of a grid's model (fetching what it has not fetched yet). Column 0 is the
    // tick (its check state); `fields` names each model column, and a column whose name is empty
    // is left out. Captions are the model's horizontal header texts, values its edit-role data.
    static ExportTable fromModel(QAbstractItemModel& model, const QStringList& fields);
};
