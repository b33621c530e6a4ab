/*
 * Runs batches of read-only queries on a worker thread with its own connection and hands each
 * result back to the reader's thread through queued calls. read commits the shared connection's
 * pass batch and takes the database path on the calling thread, then queues readFile on m_worker.
 * readFile opens a fresh connection, runs the queries under Sql::OtherConnection and then removes
 * that connection. A failure found before queuing is delivered the same queued way, so `done`
 * never runs inside read.
 */
#include "store/SqlReader.h"

#include "store/BackgroundPriority.h"
#include "store/Database.h"
#include "store/Sql.h"

#include <QSqlDatabase>
#include <QSqlError>

SqlReader::SqlReader(QObject* parent)
    : QObject(parent), m_worker(new QObject),
      m_connection(QStringLiteral("sm-reader-%1").arg(reinterpret_cast<quintptr>(this))) {
    m_thread.setObjectName(QStringLiteral("SqlReader"));
    m_worker->moveToThread(&m_thread);
    // With a direct connection, lowerCurrentThread runs in the thread that emits `started`, which
    // is the new worker thread.
    connect(&m_thread, &QThread::started, m_worker, &backgroundpriority::lowerCurrentThread,
            Qt::DirectConnection);
    // m_worker has no parent, so it is deleted here, on its own thread, once the loop ends.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SqlReader::~SqlReader() {
    // quit lets a read already running finish, and wait blocks until it has, so the worker's
    // lambda never uses `this` after destruction.
    m_thread.quit();
    m_thread.wait();
}

void SqlReader::read(const QList<Query>& queries, std::function<void(const Result&)> done) {
    Result refused;
    try {
        // A failed commit of the pass's batch becomes this read's error instead of an exception,
        // and the read is not started.
        Sql::endPassBatch();
    } catch (const SqlError& error) {
        refused.error = error;
    }
    const QString path = Database::isOpen() ? Database::connection().databaseName() : QString();
    if (path.isEmpty() && !refused.error)
        refused.error = SqlError{QStringLiteral("open"), QStringLiteral("no database is open")};
    if (refused.error) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done), refused] { done(refused); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(m_worker, [this, path, queries, done = std::move(done)] {
        const Result result = readFile(path, m_connection, queries);
        // The object is alive: its destructor waits for this thread.
        QMetaObject::invokeMethod(
            this, [done, result] { done(result); }, Qt::QueuedConnection);
    });
}

SqlReader::Result SqlReader::readFile(const QString& path, const QString& connection,
                                      const QList<Query>& queries) {
    Result result;
    {
        // Opened for each read: a database restored meanwhile is read where it now is.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Read-only, and a writer's lock is waited on for up to 5000 ms before the open or a query
        // fails as Busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            result.error = SqlError{QStringLiteral("open"), db.lastError().text()};
        } else {
            const Sql::OtherConnection on(connection);
            try {
                // One transaction, so every query of the batch reads the same snapshot.
                Sql::transaction([&] {
                    for (const Query& query : queries)
                        result.rows << Sql::rows(query.statement, query.values);
                });
            } catch (const SqlError& error) {
                // Rows already read are dropped, so a failed read always returns an empty `rows`.
                result.rows.clear();
                result.error = error;
            }
        }
        db.close();
    }
    // db has left its scope by now, so no QSqlDatabase handle still refers to the connection when
    // it is removed.
    QSqlDatabase::removeDatabase(connection);
    return result;
}
