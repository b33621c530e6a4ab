#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The temporary collection tables, where collected scores wait for review: Temp_Homescore (typing
// practice), Temp_TestScore_Collection (typing tests), Temp_STD_SCORE_Collection (office
// practice) and Temp_STD_TestScore_Collection (office tests). Every write to them goes through
// here; a table name that is none of these is refused, so no caller can aim a write elsewhere.
// Statements that fail throw SqlError; std::invalid_argument for a table that is not one of them.
class CollectionTables {
public:
    static bool isCollectionTable(const QString& table);

    // A score as a row: the columns written, and the key columns that find the student's earlier
    // row of the same paper.
    struct ScoreRow {
        QString table;
        QStringList columns;
        QVariantList values;
        QStringList keyColumns;
        QVariantList keyValues;
    };
    // Overwrites the earlier row of the key (its tick cleared) or adds the row.
    static void fileScore(const ScoreRow& row);

    // Ticks or clears one row (by rowid).
    static void setTick(const QString& table, qint64 rowid, bool ticked);
    // Clears every tick of the table.
    static void clearTicks(const QString& table);
    // Deletes the rows the condition picks ("" for every row); returns how many.
    static int deleteRows(const QString& table, const QString& condition = QString(),
                          const QVariantList& values = {});

    // The test score of a student (found by score, error rate and name) takes a corrected seat
    // number and the session that begins it.
    static void correctTestSeat(double score, double err, const QString& name,
                                const QString& testNum);
    // One test score (by rowid) takes another seat number; the session it is filed under stays.
    static void setSeatNumber(qint64 rowid, const QString& testNum);

private:
    static const QString& checked(const QString& table);
};
