#pragma once

#include <QSqlDatabase>
#include <QString>

// The one shared connection to Zovidizi.rer. It is Qt's default connection, so a QSqlQuery made
// without a database argument runs on it.
class Database {
public:
    static constexpr const char* kFileName = "Zovidizi.rer";

    enum class OpenResult { Ok, Missing, Damaged };

    static QString filePath(const QString& dataDir);

    // Opens the existing database of the data folder, checks that it is ours and brings its
    // schema up to date. On failure `detail` says what went wrong.
    static OpenResult open(const QString& dataDir, QString* detail = nullptr);
    // The same for a database file under any name, such as a copy about to be restored.
    static OpenResult openFile(const QString& path, QString* detail = nullptr);
    // Creates a fresh database with every table and the default rows; refuses when one exists.
    // The connection stays open on the new file.
    static bool create(const QString& dataDir, QString* error);
    static void close();

    static QSqlDatabase connection();
    static bool isOpen();

    // True when a table of that name exists (any letter case); false for anything else.
    static bool tableExists(const QString& name);

    // The message shown when the database is missing or damaged.
    static QString missingMessage();
};
