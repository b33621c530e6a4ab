/*
 * Seeds the score and student PC tables one row at a time through parameterized inserts, and reads
 * a named column back out of a view's model. SetUp must run the database setup before the settings
 * are built, since the defaults take the fixture's data directory. Each insert helper fixes the
 * columns the tests do not vary (one upload time, class number 1, IsLinking 1) and derives the
 * others from its arguments.
 */
#include "ViewsFixture.h"

#include "store/SqlRowsModel.h"

void ViewsFixture::SetUp() {
    // The base setup runs first; only then are the settings built from its data directory.
    TestDatabase::SetUp();
    context.settings = Settings::defaults(dataDir());
}

void ViewsFixture::addTestScore(const QString& testNum, const QString& tno, double score,
                                const QString& name, const QString& err) {
    // TestNumB is the first two characters of the seat number and Keyin the first three of the
    // paper number in upper case: testNum "0107" with tno "wor01" stores TestNumB "01" and Keyin
    // "WOR".
    exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (StuName, TestNum, TestNumB, Tno, "
                        "Keyin, Score, Err, UploadDay) VALUES (?, ?, ?, ?, ?, ?, ?, "
                        "'2024-05-01 10:00:00')"),
         {name, testNum, testNum.left(2), tno, tno.left(3).toUpper(), score, err});
}

void ViewsFixture::addPracticeScore(const QString& classNameB, const QString& keyin,
                                    const QString& tno, double average, const QString& name) {
    // ClassName repeats ClassNameB, so both columns hold the same class.
    exec(QStringLiteral("INSERT INTO Temp_Homescore (StuName, ClassNameB, ClassName, ClassNum, "
                        "Keyin, Tno, Average, UploadDay) VALUES (?, ?, ?, 1, ?, ?, ?, "
                        "'2024-05-01 10:00:00')"),
         {name, classNameB, classNameB, keyin, tno, average});
}

void ViewsFixture::addPc(const QString& ip, const QString& name, int classNum,
                         const QString& testNum) {
    // An empty seat number is bound as a null QVariant, so the column holds NULL rather than an
    // empty string.
    exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName, ClassNum, TestNum, IsLinking) "
                        "VALUES (?, ?, ?, ?, 1)"),
         {ip, name, classNum, testNum.isEmpty() ? QVariant() : QVariant(testNum)});
}

QStringList ViewsFixture::column(QAbstractItemModel& model, const QString& field) {
    // Only a SqlRowsModel can turn a field name into a column; for any other model the index stays
    // -1 and the loop below returns an empty list.
    int index = -1;
    if (auto* rows = qobject_cast<SqlRowsModel*>(&model))
        index = rows->fieldIndex(field);
    QStringList values;
    for (int row = 0; index >= 0 && row < model.rowCount(); ++row)
        values << model.data(model.index(row, index), Qt::EditRole).toString();
    return values;
}
