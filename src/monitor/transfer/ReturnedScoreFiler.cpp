/*
 * Writes a typing test record, already split into fields, into the database. It first adds or
 * replaces the score row keyed by student ID, computer name and paper number. It then updates the
 * sending PC's row in Survora by IP, or inserts one when no row was changed. file runs both steps
 * in one transaction when one can be opened, so a failure in either rolls both back.
 */
#include "ReturnedScoreFiler.h"

#include "store/Database.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kTestDone = QStringLiteral("測驗完畢");

// Binds values positionally in list order; any prepare or exec failure leaves the driver's error
// text in `error`.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error) {
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

// Field indexes: 2 ID, 3 name, 4 seat number, 5 paper, 12 score, 13 errors, 14 subtraction, 17
// computer name; the rest are stored as given.
bool fileScoreRow(const QStringList& f, QString* error) {
    bool numeric = false;
    f[14].trimmed().toDouble(&numeric);
    // A subtraction field that is not a number is stored as "0": " 2.5 " gives "2.5", while "" or
    // "n/a" give "0".
    const QString subtract = numeric ? f[14].trimmed() : QStringLiteral("0");
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The key that names a student's row for one paper on one computer; it is bound last in the
    // UPDATE's WHERE clause.
    const QVariantList key{f[2], f[17], f[5]};

    QSqlQuery query;
    if (!run(query,
             QStringLiteral("SELECT count(*) FROM Temp_TestScore_Collection "
                            "WHERE ID = ? AND LocalHostName = ? AND Tno = ?"),
             key, error))
        return false;
    const bool exists = query.next() && query.value(0).toInt() > 0;
    // Eighteen values, in the same order as both the UPDATE's SET list and the INSERT's column
    // list; Selected is always reset to 0.
    const QVariantList values{f[2],  f[3],  f[4],  f[5],     f[6],  f[7],  f[8], f[9],  f[10],
                              f[11], f[12], f[13], subtract, f[15], f[16], now,  f[17], f[18]};
    if (exists) {
        return run(query,
                   QStringLiteral(
                       "UPDATE Temp_TestScore_Collection SET Selected = 0, ID = ?, StuName = ?, "
                       "TestNum = ?, Tno = ?, Keyin = ?, Score1 = ?, Err1 = ?, Score2 = ?, "
                       "Err2 = ?, TestDay = ?, Score = ?, Err = ?, SubtractScore = ?, "
                       "ErWords1 = ?, Erwords2 = ?, UploadDay = ?, LocalHostName = ?, "
                       "TestNumB = ? WHERE ID = ? AND LocalHostName = ? AND Tno = ?"),
                   values + key, error);
    }
    return run(query,
               QStringLiteral("INSERT INTO Temp_TestScore_Collection (Selected, ID, StuName, "
                              "TestNum, Tno, Keyin, Score1, Err1, Score2, Err2, TestDay, Score, "
                              "Err, SubtractScore, ErWords1, Erwords2, UploadDay, LocalHostName, "
                              "TestNumB) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?)"),
               values, error);
}

bool markPc(const QStringList& f, const QString& ip, QString* error) {
    QSqlQuery query;
    // The PC is found by IP; its row is marked "test done" with the new score, errors, seat
    // number, student and paper.
    if (!run(query,
             QStringLiteral("UPDATE Survora SET Score = ?, Err = ?, TestNum = ?, NowModule = ?, "
                            "memos = ?, ID = ?, Tno = ? WHERE IP_ADD = ?"),
             {f[12], f[13], f[4], kTestDone, ReturnedScoreFiler::memo(), f[2], f[5], ip}, error))
        return false;
    // When no row changed, the PC is taken to have no row yet and one is inserted, marked as
    // linking.
    if (query.numRowsAffected() > 0)
        return true;
    return run(query,
               QStringLiteral("INSERT INTO Survora (TestNum, StuName, ClassNum, IsLinking, Score, "
                              "Err, LocalHostName, IP_ADD, NowModule, memos, ID, Tno) "
                              "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {f[4], f[3], ReturnedScoreFiler::seatOf(f[4]), f[12], f[13], f[17], ip, kTestDone,
                ReturnedScoreFiler::memo(), f[2], f[5]},
               error);
}
} // namespace

// Takes the last two characters of the trimmed seat number: "1234" gives 34 and "7" gives 7.
// Anything not a number gives 0, and so does a negative value: "-5" parses as -5 and becomes 0.
int ReturnedScoreFiler::seatOf(const QString& testNum) {
    const QString digits = testNum.trimmed().right(2);
    bool ok = false;
    const int seat = digits.toInt(&ok);
    return ok && seat >= 0 ? seat : 0;
}

bool ReturnedScoreFiler::file(const QStringList& fields, const QString& ip, QString* error) {
    // Checked first, because both statements index fields up to 18.
    if (fields.size() < kFieldCount) {
        *error = QStringLiteral("測驗成績欄位不足：%1 欄，應有 %2 欄")
                     .arg(fields.size())
                     .arg(kFieldCount);
        return false;
    }
    QSqlDatabase db = Database::connection();
    // If no transaction can be opened the statements still run, each on its own, and success needs
    // no commit.
    const bool inTransaction = db.transaction();
    if (fileScoreRow(fields, error) && markPc(fields, ip, error)) {
        if (!inTransaction || db.commit())
            return true;
        *error = db.lastError().text();
    }
    // Reached on any failed statement or failed commit; only an open transaction is rolled back.
    if (inTransaction)
        db.rollback();
    return false;
}
