#pragma once

#include <QString>

// A statement the database refused, with the statement and the database's own words. Thrown by
// Sql; it never stands for "no rows".
struct SqlError {
    QString statement;
    QString message;

    // "statement：message", as the error log and the teacher's messages show it.
    QString text() const { return statement + QStringLiteral("：") + message; }
};
