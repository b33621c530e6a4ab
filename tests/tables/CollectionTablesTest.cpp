/*
 * Tests the collection-table helpers against a fresh database. It covers the table-name check in
 * deleteRows and clearTicks, and fileScore replacing a student's row rather than adding another.
 */
#include "records/CollectionTables.h"
#include "TestDatabase.h"

#include <stdexcept>

class CollectionTablesTest : public TestDatabase {};

// Table names reach the statements as text, so only the four collection tables are accepted.
TEST_F(CollectionTablesTest, OnlyTheCollectionTablesCanBeWritten) {
    // Two unknown names and one with a statement appended must each throw invalid_argument.
    for (const char* table : {"Survora", "TestScore_Collection", "Temp_Homescore; DROP TABLE x"})
        EXPECT_THROW(CollectionTables::deleteRows(QLatin1String(table)), std::invalid_argument)
            << table;
    // Given in lower case, the name is still accepted, so the check does not depend on case.
    EXPECT_NO_THROW(CollectionTables::clearTicks(QStringLiteral("temp_homescore")));
}

TEST_F(CollectionTablesTest, AScoreOverwritesTheStudentsEarlierRowOfTheSamePaper) {
    auto row = [](const QString& id, const QString& score) {
        return CollectionTables::ScoreRow{QStringLiteral("Temp_STD_SCORE_Collection"),
                                          {QStringLiteral("ID"), QStringLiteral("TotalScore")},
                                          {id, score},
                                          {QStringLiteral("ID")},
                                          {id}};
    };
    CollectionTables::fileScore(row(QStringLiteral("A1"), QStringLiteral("60")));
    CollectionTables::fileScore(row(QStringLiteral("B2"), QStringLiteral("70")));
    // Ticks both rows, so the next filing can show that its tick is cleared.
    exec(QStringLiteral("UPDATE Temp_STD_SCORE_Collection SET Selected = 1"));
    CollectionTables::fileScore(row(QStringLiteral("A1"), QStringLiteral("95")));
    // Two rows, not three: the key column ID matches A1's earlier row, which is replaced.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_STD_SCORE_Collection")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TotalScore || ':' || Selected FROM "
                                    "Temp_STD_SCORE_Collection WHERE ID = 'A1'"))
                  .toString(),
              QStringLiteral("95:0"))
        << "a score filed again is a new score: its tick is cleared";

    // deleteRows binds the condition's values and returns how many rows it removed, one here for
    // B2.
    EXPECT_EQ(CollectionTables::deleteRows(QStringLiteral("Temp_STD_SCORE_Collection"),
                                           QStringLiteral("ID = ?"), {QStringLiteral("B2")}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_STD_SCORE_Collection")), 1);
}
