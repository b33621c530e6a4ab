/*
 * Works on a copy of the student PC table in `Survora_Backup`. refresh() rebuilds the copy from
 * `Survora`'s current columns and numbers its rows 1..n in `no` in the chosen order, and the model
 * shows that copy. writeSeat() edits one copy row by its `no`. apply() writes every copy row back
 * to the PC table and the test collection table in one transaction, then emits tablesChanged and
 * rebuilds the copy.
 */
#include "logic/monitor/SeatCorrection.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/monitor/SurvoraBackupModel.h"
#include "records/CollectionTables.h"
#include "records/StudentPcTable.h"
#include "store/ErrorLog.h"
#include "store/Schema.h"
#include "store/Sql.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {
struct CopyRow {
    QVariant classNum;
    QVariant ip;
    QVariant name;
    QVariant testNum;
    QVariant score;
    QVariant err;
};

// Rows are read in `no` order, so apply() corrects them in the order the copy is numbered.
QList<CopyRow> copyRows() {
    QList<CopyRow> rows;
    for (const QVariantList& row :
         Sql::rows(QStringLiteral("SELECT ClassNum, IP_ADD, StuName, TestNum, score, Err "
                                  "FROM Survora_Backup ORDER BY no")))
        rows.append({row[0], row[1], row[2], row[3], row[4], row[5]});
    return rows;
}

void correct(const CopyRow& row) {
    StudentPcTable pcs;
    // A row with no session seat (null or empty), no score or no error count only gets its class
    // seat set, matched by IP and name.
    if (row.testNum.isNull() || row.testNum.toString().isEmpty() || row.score.isNull() ||
        row.err.isNull()) {
        pcs.setClassSeat(row.ip.toString(), row.name.toString(), row.classNum);
        return;
    }
    const QString testNum = row.testNum.toString();
    const double score = row.score.toDouble();
    const double err = row.err.toDouble();
    const QString name = row.name.toString();
    pcs.correctSeat(score, err, name, row.classNum, testNum);
    // Rows with a full test result are corrected in both the PC table and the collection table.
    CollectionTables::correctTestSeat(score, err, name, testNum);
}
} // namespace

SeatCorrection::SeatCorrection(const AppContext& context, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs),
      m_model(new SurvoraBackupModel(this)) {}

void SeatCorrection::refresh(const QString& field) {
    const QStringList survora = Schema::columnNames(QStringLiteral("Survora"));
    QString order = QStringLiteral("TestNum");
    const QStringList copyColumns = Schema::columnNames(QStringLiteral("Survora_Backup"));
    // The field is matched in any letter case, but the copy's own spelling is what goes into ORDER
    // BY. An unknown field keeps the `TestNum` order.
    for (const QString& column : copyColumns) {
        // Only a column of the copy can order it.
        if (column.compare(field, Qt::CaseInsensitive) == 0)
            order = column;
    }
    try {
        // Clearing, copying and renumbering run in one Sql::transaction, and the model is re-read
        // only after it returns.
        Sql::transaction([&] {
            Sql::exec(QStringLiteral("DELETE FROM Survora_Backup"));
            // The copy receives exactly the columns the PC table has now.
            const QString columns = survora.join(QLatin1Char(','));
            Sql::exec(QStringLiteral("INSERT INTO Survora_Backup (") + columns +
                      QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM Survora"));
            const QVariantList keys =
                Sql::column(QStringLiteral("SELECT rowid FROM Survora_Backup ORDER BY ") + order +
                            QStringLiteral(", rowid"));
            // Ties in the order are broken by rowid. With three rows, `no` becomes 1, 2 and 3 in
            // sort order.
            for (int number = 1; number <= keys.size(); ++number)
                Sql::exec(QStringLiteral("UPDATE Survora_Backup SET no = ? WHERE rowid = ?"),
                          {number, keys.at(number - 1)});
        });
        m_model->refresh();
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("Refresh_SurvoraBackup"), error);
    }
}

void SeatCorrection::sortByColumn(int column) {
    const QString field = m_model->fieldName(column);
    // A column without a field name leaves the copy as it is.
    if (!field.isEmpty())
        refresh(field);
}

void SeatCorrection::apply() {
    try {
        const QList<CopyRow> rows = copyRows();
        // An empty copy only informs the teacher; nothing is written.
        if (rows.isEmpty()) {
            m_dialogs.information(QStringLiteral("沒有任何學生成績"));
            return;
        }
        Sql::transaction([&] {
            for (const CopyRow& row : rows)
                correct(row);
        });
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("Command2_Click"), error);
        return;
    }
    // The signal and the message come only after the whole transaction has succeeded.
    emit tablesChanged();
    m_dialogs.information(QStringLiteral("資料更新完成！"));
    refresh();
}

void SeatCorrection::writeSeat(qint64 number, bool testNum, const QString& text) {
    // A seat number is two digits of session and two of seat; a class seat is a number.
    static const QRegularExpression seatNumber(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression classSeat(QStringLiteral("^[0-9]{1,3}$"));
    const QString value = text.trimmed();
    // A session seat must be exactly four digits and is stored as text, while a class seat is one
    // to three digits stored as a number. For example, `0312` is accepted for TestNum, and ` 7 `
    // becomes ClassNum 7 after trimming. Anything else throws std::invalid_argument before the
    // copy is touched.
    if (!(testNum ? seatNumber : classSeat).match(value).hasMatch())
        throw std::invalid_argument("not a seat number");
    Sql::exec(testNum ? QStringLiteral("UPDATE Survora_Backup SET TestNum = ? WHERE no = ?")
                      : QStringLiteral("UPDATE Survora_Backup SET ClassNum = ? WHERE no = ?"),
              {testNum ? QVariant(value) : QVariant(value.toInt()), number});
}
