#pragma once

#include "store/Failure.h"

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
    // file). The failure when it cannot, or when the file is newer than us; nothing is changed
    // then.
    [[nodiscard]] static Failure migrate(QSqlDatabase& db);
    static int version(QSqlDatabase& db);
};
