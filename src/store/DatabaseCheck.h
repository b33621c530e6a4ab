#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A look at a copy of the database before it is trusted: that it is ours (schema version and
// every table with its columns), that SQLite's integrity check passes, and how many rows each
// table holds.
class DatabaseCheck {
public:
    struct TableRows {
        QString table;
        qint64 rows = 0;
    };

    // Checks the database that Sql works on. Never throws: a copy that cannot be read is a
    // problem like any other.
    static DatabaseCheck run();

    bool ok() const { return problem.isEmpty(); }

    // Empty when the copy is sound; otherwise what is wrong, for the teacher or the script.
    QString problem;
    int version = 0;
    std::vector<TableRows> tables;

    // What a command prints about a sound copy of `bytes` bytes: its size, the check, and one
    // line per table with its rows.
    QStringList report(qint64 bytes) const;

private:
    void read();
};
