/*
 * Lets the teacher correct session seat numbers and class seat numbers on a copy of the student PC
 * table, then writes them back. refresh rebuilds Survora_Backup from Survora and numbers its rows
 * in a chosen order; the model shows the copy and takes the edits there. apply reads every copied
 * row and pushes its values back to survora and the collected scores in one ViewSql transaction.
 * It then signals tablesChanged and rebuilds the copy.
 */
#include "SeatCorrection.h"

#include "shell/AppContext.h"
#include "store/Schema.h"
#include "SurvoraBackupModel.h"
#include "ui/Dialogs.h"
#include "ViewSql.h"

#include <QSqlRecord>

namespace {
// One copied row. The values stay QVariant so that correct can tell a null field from an empty
// one.
struct CopyRow {
    QVariant classNum;
    QVariant ip;
    QVariant name;
    QVariant testNum;
    QVariant score;
    QVariant err;
};

// Reads the whole copy in its numbered order; an error from ViewSql::run propagates to apply.
QList<CopyRow> copyRows() {
    QList<CopyRow> rows;
    QSqlQuery query = ViewSql::run(QStringLiteral(
        "select ClassNum, IP_ADD, StuName, TestNum, score, Err from Survora_Backup order by no"));
    while (query.next())
        rows.append({query.value(0), query.value(1), query.value(2), query.value(3), query.value(4),
                     query.value(5)});
    return rows;
}

// Rows lacking a session seat number, score or error rate are matched by IP address and name, and
// only their class seat number is written.
void correct(const CopyRow& row) {
    if (row.testNum.isNull() || row.testNum.toString().isEmpty() || row.score.isNull() ||
        row.err.isNull()) {
        ViewSql::run(QStringLiteral("update survora set ClassNum=? where IP_Add=? and StuName=?"),
                     {row.classNum, row.ip, row.name});
        return;
    }
    const QString testNum = row.testNum.toString();
    // Otherwise the student is matched by score, error rate and name, bound in that order after
    // the values to set. A TestNum of 0312 sets TestNum 0312 and TestNumB 03 in the collected
    // scores.
    const QVariantList student{row.score.toDouble(), row.err.toDouble(), row.name};
    ViewSql::run(
        QStringLiteral("update survora set ClassNum=? where Score=? and err=? and StuName=?"),
        QVariantList{row.classNum} + student);
    // The collected score keeps its error rate as text.
    ViewSql::run(QStringLiteral("update Temp_TestScore_Collection set TestNum=?,TestNumB=? "
                                "where Score=? and CAST(err AS REAL)=? and StuName=?"),
                 QVariantList{testNum, testNum.left(2)} + student);
    // None of the three statements matches on TestNum, so their order does not change which rows
    // they hit.
    ViewSql::run(
        QStringLiteral("update survora set TestNum=? where Score=? and err=? and StuName=?"),
        QVariantList{testNum} + student);
}
} // namespace

SeatCorrection::SeatCorrection(AppContext& context, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs),
      m_model(new SurvoraBackupModel(this)) {}

// Rebuilds the copy: every Survora column is copied across, then each row's no is set from 1
// upward in the order of the chosen column, with ties broken by rowid.
void SeatCorrection::refresh(const QString& field) {
    const QStringList survora = Schema::columnNames(QStringLiteral("Survora"));
    // TestNum is used unless field matches a copy column case-insensitively; that column's own
    // name then goes into the SQL, and the text of field never does.
    QString order = QStringLiteral("TestNum");
    const QStringList copyColumns = Schema::columnNames(QStringLiteral("Survora_Backup"));
    for (const QString& column : copyColumns) {
        // Only a column of the copy can order it.
        if (column.compare(field, Qt::CaseInsensitive) == 0)
            order = column;
    }
    try {
        ViewSql::transaction([&] {
            ViewSql::run(QStringLiteral("delete from Survora_Backup"));
            const QString columns = survora.join(QLatin1Char(','));
            ViewSql::run(QStringLiteral("insert into Survora_Backup (") + columns +
                         QStringLiteral(") select ") + columns + QStringLiteral(" from Survora"));
            QSqlQuery rows =
                ViewSql::run(QStringLiteral("select rowid from Survora_Backup order by ") + order +
                             QStringLiteral(", rowid"));
            QVariantList keys;
            while (rows.next())
                keys << rows.value(0);
            // If the rowids come back as 17, 4 and 9, those rows get no 1, 2 and 3.
            for (int number = 1; number <= keys.size(); ++number)
                ViewSql::run(QStringLiteral("update Survora_Backup set no=? where rowid=?"),
                             {number, keys.at(number - 1)});
        });
    } catch (const ViewSql::Failure& failure) {
        // After a failure is logged, the model is still read again and shows whatever the table
        // holds.
        ViewSql::log(m_context, QStringLiteral("Refresh_SurvoraBackup"), failure);
    }
    m_model->refresh();
}

void SeatCorrection::sortByColumn(int column) {
    // The clicked header index maps to a field name of the shown record; an index with no field
    // gives an empty name, and nothing happens.
    const QString field = m_model->record().fieldName(column);
    if (!field.isEmpty())
        refresh(field);
}

void SeatCorrection::apply() {
    try {
        const QList<CopyRow> rows = copyRows();
        // An empty copy only tells the teacher there are no scores; nothing is written.
        if (rows.isEmpty()) {
            m_dialogs.information(QStringLiteral("沒有任何學生成績"));
            return;
        }
        ViewSql::transaction([&] {
            for (const CopyRow& row : rows)
                correct(row);
        });
    } catch (const ViewSql::Failure& failure) {
        ViewSql::log(m_context, QStringLiteral("Command2_Click"), failure);
        // On failure the signal, the message and the rebuild are all skipped.
        return;
    }
    emit tablesChanged();
    m_dialogs.information(QStringLiteral("資料更新完成！"));
    refresh();
}
