/*
 * Backs the database fixture. SetUp creates the database in a temporary folder through
 * Database::create, and TearDown closes it. The query helpers all go through run on the shared
 * connection. A statement that fails records a test failure without stopping the test.
 */
#include "TestDatabase.h"

#include "store/Database.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
QSqlQuery run(const QString& sql, const QVariantList& values) {
    QSqlQuery query(Database::connection());
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        ADD_FAILURE() << "SQL failed: " << sql.toStdString() << ": "
                      << query.lastError().text().toStdString();
    return query;
}
} // namespace

void TestDatabase::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    const Failure failure = Database::create(m_dir.path());
    // When failure is set, creation did not succeed; its text is shown and the test stops.
    ASSERT_FALSE(failure) << failure->toStdString();
}

void TestDatabase::TearDown() {
    Database::close();
}

void TestDatabase::exec(const QString& sql, const QVariantList& values) {
    run(sql, values);
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    // Only the first row is read. A failed or empty query gives an invalid QVariant.
    return query.next() ? query.value(0) : QVariant();
}

int TestDatabase::count(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

QStringList TestDatabase::backups() const {
    const QDir folder(QDir(dataDir()).filePath(QStringLiteral("backups")));
    QStringList paths;
    for (const QString& name :
         folder.entryList({QStringLiteral("Zovidizi-*.rer")}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

int TestDatabase::countIn(const QString& path, const QString& sql) {
    const QString name = QStringLiteral("test-count-in");
    // Stays -1 unless the file opens and the query runs, so a file that cannot be read is told
    // apart from one with no rows.
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                rows = 0;
                while (query.next())
                    ++rows;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}
