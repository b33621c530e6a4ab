#pragma once

#include "store/Failure.h"

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// The one shared connection to Zovidizi.rer. It is Qt's default connection, so a QSqlQuery made
// without a database argument runs on it.
class Database {
public:
    static constexpr const char* kFileName = "Zovidizi.rer";

    enum class OpenResult { Ok, Missing, Damaged };

    static QString filePath(const QString& dataDir);

    // Call before the first open. SQLite's page caches then grow a page at a time and its
    // statement journals in 1 KB pieces, instead of starting with 80 KB and 64 KB blocks; in a
    // process that maps blocks that large on their own, every statement with a temporary table
    // or a savepoint would map and unmap them, each unmap stopping every CPU of the process.
    // The journal of one statement is then kept in memory whatever its size: a statement
    // changes at most the database, which is small. Without effect once SQLite is in use.
    static void keepSqliteBlocksSmall();

    // Opens the existing database of the data folder, checks that it is ours and brings its
    // schema up to date. On failure `detail` says what went wrong.
    static OpenResult open(const QString& dataDir, QString* detail = nullptr);
    // The same for a database file under any name, such as a copy about to be restored.
    static OpenResult openFile(const QString& path, QString* detail = nullptr);
    // Creates a fresh database with every table and the default rows; refuses when one exists.
    // The connection stays open on the new file; a failure leaves no new file behind.
    [[nodiscard]] static Failure create(const QString& dataDir);
    static void close();

    static QSqlDatabase connection();
    static bool isOpen();
    // The shared connection's SQLite handle, for what Qt does not offer; null when it is closed.
    static sqlite3* sqliteHandle();

    // Copies the write-ahead log into the database and cuts the log file to nothing, giving its
    // room back to a disk that runs full; waits a moment for readers. False when it could not
    // (the disk too full to take the pages, or a reader that stays).
    static bool truncateLog();

    // True when a table of that name exists (any letter case). Throws SqlError when the database
    // cannot say: a failed read is never taken for "no such table".
    static bool tableExists(const QString& name);

    // The message shown when the database is missing or damaged.
    static QString missingMessage();
};
