#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// Every table of Zovidizi.rer with its columns. Text columns compare without regard to case,
// Booleans are 0/1 and dates are ISO text "yyyy-MM-dd HH:mm:ss".
class Schema {
public:
    static constexpr int kVersion = 2;

    struct Table {
        QString name;
        QStringList columns; // "Name TYPE ..." as in CREATE TABLE
    };

    static const std::vector<Table>& tables();
    // Column names of a table, in table order; empty for an unknown table.
    static QStringList columnNames(const QString& table);

    // Brings the database up to kVersion (creating every table and the default rows on a fresh
    // file). Returns false with a message when it cannot, or when the file is newer than us.
    static bool migrate(QSqlDatabase& db, QString* error);
    static int version(QSqlDatabase& db);
};
