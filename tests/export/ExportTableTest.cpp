/*
 * Tests how an ExportTable is built from a Qt query model and how it orders rows by seat. The
 * first test reads 300 generated rows through a QSqlQueryModel that has fetched only part of them.
 * It checks that fromModel reads every row, drops columns given an empty field name and takes
 * captions from the model's header data. The second test builds test and practice tables by hand
 * and checks orderBySeat.
 */
#include "logic/export/ExportTable.h"
#include "ExportFixture.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlQueryModel>

class ExportTableTest : public ExportFixture {};

TEST_F(ExportTableTest, AGridsModelIsReadWholeWithItsCaptions) {
    // A recursive query makes seats 0000 to 0299 with Score n + 0.5; only n = 299 gets Selected =
    // 1.
    exec(QStringLiteral("WITH RECURSIVE seat(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seat "
                        "WHERE n < 299) INSERT INTO Temp_TestScore_Collection (Selected, StuName, "
                        "TestNum, Score) SELECT n = 299, '學生', printf('%04d', n), n + 0.5 FROM "
                        "seat"));
    QSqlQueryModel model;
    QSqlQuery query(Database::connection());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT Selected, StuName, rowid, TestNum, Score FROM "
                                          "Temp_TestScore_Collection ORDER BY rowid")));
    model.setQuery(std::move(query));
    model.setHeaderData(3, Qt::Horizontal, QStringLiteral("場次座號"));
    // A grid model reads its rows a block at a time.
    ASSERT_LT(model.rowCount(), 300);

    // The rowid column has an empty field name and is dropped. Selected is not among the fields
    // either. Column 3 gets the caption set on the model, and the other columns fall back to their
    // field names.
    const ExportTable table = ExportTable::fromModel(
        model, {QStringLiteral("Selected"), QStringLiteral("StuName"), QString(),
                QStringLiteral("TestNum"), QStringLiteral("Score")});
    EXPECT_EQ(table.fields(), (QStringList{QStringLiteral("StuName"), QStringLiteral("TestNum"),
                                           QStringLiteral("Score")}));
    EXPECT_EQ(table.captions(), (QStringList{QStringLiteral("StuName"), QStringLiteral("場次座號"),
                                             QStringLiteral("Score")}));
    ASSERT_EQ(table.rows.size(), 300);
    EXPECT_EQ(table.rows.last().values,
              (QVariantList{QStringLiteral("學生"), QStringLiteral("0299"), 299.5}));
    // columnOf ignores letter case and counts only the columns kept, so TestNum is 1 and not the
    // model's 3.
    EXPECT_EQ(table.columnOf(QStringLiteral("testnum")), 1);
}

// An export of a view the teacher has not sorted lists it by seat: test scores by seat number
// (numbers as numbers), practice scores by class and seat; rows without a seat last, rows of one
// seat in the order they came.
TEST_F(ExportTableTest, RowsInSeatOrder) {
    // Collects the first column, the student name, of each row in order.
    const auto rowsOf = [](const ExportTable& table) {
        QStringList names;
        for (const ExportTable::Row& row : table.rows)
            names << row.values.at(0).toString();
        return names;
    };
    ExportTable test;
    test.testMode = true;
    test.columns = {{QStringLiteral("StuName"), {}}, {QStringLiteral("TestNum"), {}}};
    // Expected order: 5 before 0105 because seats compare as numbers; the two 0105 rows keep their
    // handed-in order, 丙 then 戊; 乙, whose seat is null, goes last.
    const QList<QStringList> handedIn{{"甲", "0112"}, {"乙", ""},     {"丙", "0105"},
                                      {"丁", "0201"}, {"戊", "0105"}, {"己", "5"}};
    for (const QStringList& row : handedIn)
        test.rows.append({{row.at(0), row.at(1).isEmpty() ? QVariant() : QVariant(row.at(1))}});
    test.orderBySeat();
    EXPECT_EQ(rowsOf(test), QStringList({"己", "丙", "戊", "甲", "丁", "乙"}));

    ExportTable practice;
    practice.testMode = false;
    practice.columns = {{QStringLiteral("StuName"), {}},
                        {QStringLiteral("ClassName"), {}},
                        {QStringLiteral("ClassNum"), {}}};
    // Classes sort first, so 資一乙 comes before 資一甲. Inside 資一甲, seat 3 comes before 12 as numbers,
    // which gives 甲, 丙, 乙.
    practice.rows = {{{QStringLiteral("甲"), QStringLiteral("資一乙"), 2}},
                     {{QStringLiteral("乙"), QStringLiteral("資一甲"), 12}},
                     {{QStringLiteral("丙"), QStringLiteral("資一甲"), 3}}};
    practice.orderBySeat();
    EXPECT_EQ(rowsOf(practice), QStringList({"甲", "丙", "乙"}));
}
