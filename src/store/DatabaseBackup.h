#pragma once

#include "store/DatabaseCheck.h"

#include <QString>

// A consistent copy of a database in a file of its own, taken while the console works on it:
// SQLite's VACUUM INTO reads one snapshot, so scores filed meanwhile are either wholly in the
// copy or wholly not. The copy is taken and checked on a connection of its own, whatever the
// shared connection is in the middle of, and appears under its name only once checked, readable
// by its owner only, like the database.
class DatabaseBackup {
public:
    enum class Outcome {
        Written,
        TargetExists, // nothing was written: an existing file is never overwritten
        Failed,       // the database or the disk failed; nothing is left under the name
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        QString path;
        qint64 bytes = 0;
        DatabaseCheck check;
        QString error;
    };

    // Copies the database file `database` to `target`, whose folder must exist.
    static Result write(const QString& database, const QString& target);
};
