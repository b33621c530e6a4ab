#include "export/ExportTable.h"
#include "ExportFixture.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlQueryModel>

class ExportTableTest : public ExportFixture {};

TEST_F(ExportTableTest, AGridsModelIsReadWholeWithItsCaptions) {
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
    EXPECT_EQ(table.columnOf(QStringLiteral("testnum")), 1);
}
