/*
 * Sets up the review tests on top of TestDatabase and reads their results back. SetUp points an
 * AppContext at the test's data folder and at a temporary drive folder of its own, and selects a
 * Chinese test review of session 01. The add helpers each insert one collected row into the
 * temporary test or practice table, filling the remaining columns with fixed values, and return
 * its rowid. Every inserted row starts unticked (Selected 0), so a test ticks rows itself.
 * tickedRows, rowsOf and readFile read the database and drive files back for assertions.
 */
#include "ReviewFixture.h"

#include "store/Database.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

void ReviewFixture::SetUp() {
    TestDatabase::SetUp();
    // m_drive is made with the fixture, so an invalid one means no temporary folder exists; the
    // fatal assertion stops the test before anything writes to it.
    ASSERT_TRUE(m_drive.isValid());
    context.settings = Settings::defaults(dataDir());
    // drivePath is set after the defaults are loaded, so the defaults cannot point exports and
    // duplicates files anywhere but the temporary folder.
    context.settings.drivePath = m_drive.path();
    context.mode.subMode = QStringLiteral("Keyin_Test");
    context.mode.testMode = true;
    context.review.subject = QStringLiteral("CHN");
    context.review.session = QStringLiteral("01");
    context.review.className = QStringLiteral("*");
    context.collection.savedSession = QStringLiteral("01");
}

qint64 ReviewFixture::addTestScore(const TestScore& score) {
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral(
        "INSERT INTO Temp_TestScore_Collection (Selected, ID, StuName, TestNum, Tno, Keyin, "
        "Score1, Err1, Score2, Err2, TestDay, Score, Err, SubtractScore, ErWords1, Erwords2, "
        "UploadDay, LocalHostName, TestNumB) "
        "VALUES (0, ?, ?, ?, ?, ?, '78', '1', '82', '3', '2025/3/1', ?, ?, '1', '錯一', '錯二', "
        "'2025-03-01 09:00:00', 'PC05', ?)"));
    // Bind order must follow the placeholders: ID, StuName, TestNum, Tno, Keyin, Score, Err,
    // TestNumB. score.score is bound as the QVariant it already is, so a null QVariant stores NULL
    // in Score.
    for (const QVariant& value :
         {QVariant(score.id), QVariant(score.name), QVariant(score.testNum), QVariant(score.tno),
          QVariant(score.keyin), score.score, QVariant(score.err), QVariant(score.session)})
        query.addBindValue(value);
    // A non-fatal check is used because a fatal one cannot return a value; after a failed exec,
    // lastInsertId is invalid and the function returns 0.
    EXPECT_TRUE(query.exec());
    return query.lastInsertId().toLongLong();
}

qint64 ReviewFixture::addPracticeScore(const PracticeScore& score) {
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral(
        "INSERT INTO Temp_Homescore (Selected, ID, StuName, Topic, Tno, Keyin, UseTime, "
        "SubtractScore, TotalChr, RightChr, ErrChr, ErrPercen, Average, TestDate, ErWords, "
        "UploadDay, LocalHostName, ClassNameB, ClassNum, ClassName) "
        "VALUES (0, ?, ?, '單元一', ?, ?, '10:00', '1', '420', '400', '20', '4.8', ?, "
        "'2025/3/2', '錯字', '2025-03-02 10:00:00', 'PC07', ?, ?, ?)"));
    // Bind order follows the placeholders: ID, StuName, Tno, Keyin, Average, ClassNameB (batch),
    // ClassNum, ClassName.
    for (const QVariant& value : {QVariant(score.id), QVariant(score.name), QVariant(score.tno),
                                  QVariant(score.keyin), score.average, QVariant(score.batch),
                                  QVariant(score.classNum), QVariant(score.className)})
        query.addBindValue(value);
    EXPECT_TRUE(query.exec());
    return query.lastInsertId().toLongLong();
}

QList<qint64> ReviewFixture::tickedRows(const QString& table) {
    QSqlQuery query(Database::connection());
    // The table name is put into the text with arg because a placeholder cannot stand for a table
    // name. Any non-zero Selected counts as ticked, and the list is empty when no row is ticked.
    EXPECT_TRUE(query.exec(
        QStringLiteral("SELECT rowid FROM %1 WHERE Selected <> 0 ORDER BY rowid").arg(table)));
    QList<qint64> rows;
    while (query.next())
        rows << query.value(0).toLongLong();
    return rows;
}

QList<QVariantMap> ReviewFixture::rowsOf(const QString& table) {
    QSqlQuery query(Database::connection());
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)));
    QList<QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        // Keys come from the record's field names and QVariantMap lookups are case-sensitive, so a
        // test must spell a column as the table does, for example "score" rather than "Score".
        const QSqlRecord record = query.record();
        for (int column = 0; column < record.count(); ++column)
            row.insert(record.fieldName(column), query.value(column));
        rows << row;
    }
    return rows;
}

QByteArray ReviewFixture::readFile(const QString& path) const {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing export shows up as a
    // failed comparison, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
