/*
 * Gives export tests helpers over the test database. SetUp checks that two temporary directories
 * exist and points the default settings at the drive directory. view builds the columns an export
 * sees for a mode and subject, storeTestRow inserts a row into the test score table, and
 * unscrambledLines reads an exported file back as text lines.
 */
#include "ExportFixture.h"

#include "grids/ColumnLayout.h"
#include "grids/ReviewQuery.h"
#include "store/TextCodec.h"
#include "store/TextScrambler.h"

#include <QFile>

void ExportFixture::SetUp() {
    TestDatabase::SetUp();
    ASSERT_TRUE(m_out.isValid());
    ASSERT_TRUE(m_drive.isValid());
    settings = Settings::defaults(dataDir());
    settings.drivePath = m_drive.path();
}

ExportTable ExportFixture::view(bool testMode, const QString& subject) {
    ExportTable table;
    table.testMode = testMode;
    table.subject = subject;
    // mid(1) skips the first review column. Each remaining field is paired with its caption for
    // this mode and subject.
    for (const QString& field : ReviewQuery::columns(testMode).mid(1))
        table.columns.append({field, ColumnLayout::reviewCaption(field, testMode, subject)});
    return table;
}

ExportTable::Row ExportFixture::testRow(const QVariantList& values, bool ticked) {
    return {values, ticked};
}

void ExportFixture::storeTestRow(const ExportTable::Row& row) {
    // Selected is written as 1 or 0 from `ticked`; `values` must then supply the 15 remaining
    // columns in the order listed.
    exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (Selected, StuName, TestNum, "
                        "TestNumB, Tno, Score1, Err1, Score2, Err2, Score, Err, SubtractScore, "
                        "Keyin, TestDay, UploadDay, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?)"),
         QVariantList{row.ticked ? 1 : 0} + row.values);
}

QByteArray ExportFixture::readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ExportFixture::unscrambledLines(const QString& path) {
    const QByteArray bytes = readFile(path);
    QStringList lines;
    qsizetype start = 0;
    // Every line must end in CR LF. Bytes after the last CR LF fail the test and are dropped.
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        EXPECT_GE(end, 0) << "a line without CR LF";
        if (end < 0)
            break;
        // Each line's bytes pass through scrambleBytes before being decoded as CP950.
        lines << TextCodec::cp950().decode(
            TextScrambler::scrambleBytes(bytes.mid(start, end - start)));
        start = end + 2;
    }
    return lines;
}

int ExportFixture::tickedRows(const QString& table) {
    // The table name is concatenated into the SQL, so it must be a literal table name.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                  QStringLiteral(" WHERE Selected <> 0"))
        .toInt();
}
