#pragma once

#include <QString>

// A statement the database refused, with the statement and the database's own words. Thrown by
// Sql; it never stands for "no rows".
struct SqlError {
    // Why the database could not do it, where that is not the statement's own fault: the same
    // statement may well succeed once the disk has room or another program lets go of the
    // database.
    enum class Storage {
        None, // the statement itself was refused (a constraint, a missing table, ...)
        Busy, // another connection holds the database
        Full, // the disk (or the file system's quota) is full
        Io,   // the disk failed to read or write
    };

    QString statement;
    QString message;
    // SQLite's result code, its primary part (0 when unknown).
    int code = 0;

    // "statement：message", as the error log and the teacher's messages show it.
    QString text() const { return statement + QStringLiteral("：") + message; }

    Storage storage() const {
        switch (code) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return Storage::Busy;
        case 13: // SQLITE_FULL
            return Storage::Full;
        case 10: // SQLITE_IOERR
            return Storage::Io;
        default:
            return Storage::None;
        }
    }
};
