#include "store/Sql.h"

#include "store/Database.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {
// Statement texts are few and fixed in practice; the cap only guards against a caller that
// builds many distinct texts.
constexpr qsizetype kMaxPrepared = 256;

// How long the pass's batch stays open for more relaxed writes. With a full hall nearly every
// pass of the event loop writes; a commit per pass was a couple of thousand commits a second,
// each writing the same few pages of the PC table to the log again.
constexpr int kPassBatchMs = 10;

// Sql's state is kept per thread: a thread other than the shared connection's works on a
// connection of its own through OtherConnection and never sees the pass's batch.

// The connection Sql works on: empty for the shared one.
QString& connectionName() {
    thread_local QString name;
    return name;
}

QSqlDatabase connection() {
    return connectionName().isEmpty() ? Database::connection()
                                      : QSqlDatabase::database(connectionName(), false);
}

// The kept statements of each connection, by connection name.
QHash<QString, QHash<QString, QSqlQuery>>& preparedByConnection() {
    thread_local QHash<QString, QHash<QString, QSqlQuery>> queries;
    return queries;
}

QHash<QString, QSqlQuery>& prepared() {
    return preparedByConnection()[connectionName()];
}

// The pass's batch of the shared connection and what decides whether a write joins it.
struct PassBatch {
    bool open = false;
    bool endPosted = false;
    bool explicitOpen = false;
    int relaxedDepth = 0;
};

PassBatch& passBatch() {
    thread_local PassBatch batch;
    return batch;
}

[[noreturn]] void fail(const QString& statement, const QSqlError& error) {
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    // Extended result codes carry the primary one in their low byte.
    throw SqlError{statement, error.text(), numeric ? code & 0xff : 0};
}

// The statement kept prepared on Sql's connection, prepared now if it is not yet; null, with
// `error` set, when it cannot be.
QSqlQuery* kept(const QString& statement, QSqlError* error) {
    QHash<QString, QSqlQuery>& queries = prepared();
    auto found = queries.find(statement);
    if (found == queries.end()) {
        if (queries.size() >= kMaxPrepared)
            queries.clear();
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!query.prepare(statement)) {
            *error = query.lastError();
            return nullptr;
        }
        found = queries.insert(statement, query);
    }
    return &*found;
}

// Runs one of the statements that open and close the pass's batch, kept prepared: compiling
// them again for every pass of the event loop was a noticeable part of a full hall's load.
bool runKept(const QString& statement, QSqlError* error = nullptr) {
    QSqlError failure;
    QSqlQuery* query = kept(statement, &failure);
    const bool done = query && query->exec();
    if (query) {
        if (!done)
            failure = query->lastError();
        query->finish();
    }
    if (!done && error)
        *error = failure;
    return done;
}

// Back to a disk sync at every commit once the pass's batch is over. A pragma on an open
// connection outside a transaction does not fail.
void syncEveryCommit() {
    runKept(QStringLiteral("PRAGMA synchronous=FULL"));
}

// The statement, prepared on the shared connection, executed with `values`. The caller reads
// what it needs and finishes it.
QSqlQuery& run(const QString& statement, const QVariantList& values) {
    QSqlError error;
    QSqlQuery* found = kept(statement, &error);
    if (!found)
        fail(statement, error);
    QSqlQuery& query = *found;
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values[i]);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        fail(statement, error);
    }
    return query;
}

QVariantList currentRow(const QSqlQuery& query, int columns) {
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(query.value(i));
    return row;
}

// Ends the read; a step that failed part-way through the rows is a failed statement.
void finish(QSqlQuery& query, const QString& statement) {
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        fail(statement, error);
}
} // namespace

SqlRows Sql::rows(const QString& statement, const QVariantList& values) {
    QSqlQuery& query = run(statement, values);
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QList<QVariantList> rows;
    while (query.next())
        rows.append(currentRow(query, record.count()));
    finish(query, statement);
    return SqlRows(std::move(columns), std::move(rows));
}

std::optional<QVariantList> Sql::firstRow(const QString& statement, const QVariantList& values) {
    QSqlQuery& query = run(statement, values);
    std::optional<QVariantList> row;
    if (query.next())
        row = currentRow(query, query.record().count());
    finish(query, statement);
    return row;
}

QVariant Sql::value(const QString& statement, const QVariantList& values) {
    const std::optional<QVariantList> row = firstRow(statement, values);
    return row && !row->isEmpty() ? row->first() : QVariant();
}

QVariantList Sql::column(const QString& statement, const QVariantList& values) {
    QSqlQuery& query = run(statement, values);
    QVariantList result;
    while (query.next())
        result.append(query.value(0));
    finish(query, statement);
    return result;
}

void Sql::forEachRow(const QString& statement, const QVariantList& values,
                     const std::function<void(const QVariantList& row)>& visit) {
    QSqlQuery& query = run(statement, values);
    const int columns = query.record().count();
    try {
        while (query.next())
            visit(currentRow(query, columns));
    } catch (...) {
        query.finish();
        throw;
    }
    finish(query, statement);
}

int Sql::exec(const QString& statement, const QVariantList& values) {
    if (passBatch().relaxedDepth == 0)
        endPassBatch();
    QSqlQuery& query = run(statement, values);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

qint64 Sql::insert(const QString& statement, const QVariantList& values) {
    if (passBatch().relaxedDepth == 0)
        endPassBatch();
    QSqlQuery& query = run(statement, values);
    const qint64 rowid = query.lastInsertId().toLongLong();
    query.finish();
    return rowid;
}

void Sql::begin() {
    endPassBatch();
    QSqlDatabase db = connection();
    if (!db.transaction())
        fail(QStringLiteral("BEGIN"), db.lastError());
    if (connectionName().isEmpty())
        passBatch().explicitOpen = true;
}

void Sql::commit() {
    if (connectionName().isEmpty())
        passBatch().explicitOpen = false;
    QSqlDatabase db = connection();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(QStringLiteral("COMMIT"), error);
    }
}

void Sql::rollback() noexcept {
    if (connectionName().isEmpty()) {
        PassBatch& batch = passBatch();
        if (batch.open) {
            batch.open = false;
            connection().rollback();
            syncEveryCommit();
            return;
        }
        batch.explicitOpen = false;
    }
    connection().rollback();
}

bool Sql::joinPassBatch() {
    PassBatch& batch = passBatch();
    if (batch.open)
        return true;
    QCoreApplication* application = QCoreApplication::instance();
    if (batch.explicitOpen || !connectionName().isEmpty() || !application)
        return false;
    QSqlError error;
    // The safety level can only change outside a transaction.
    if (!runKept(QStringLiteral("PRAGMA synchronous=NORMAL"), &error))
        fail(QStringLiteral("PRAGMA synchronous=NORMAL"), error);
    if (!runKept(QStringLiteral("BEGIN"), &error)) {
        syncEveryCommit();
        fail(QStringLiteral("BEGIN"), error);
    }
    batch.open = true;
    if (!batch.endPosted) {
        batch.endPosted = true;
        QTimer::singleShot(kPassBatchMs, Qt::PreciseTimer, application, [] {
            passBatch().endPosted = false;
            try {
                endPassBatch();
            } catch (const SqlError& error) {
                // Only state that the PCs report again was lost (a score's own commit fails and
                // takes its failure path), but whoever looks into a fault needs the line.
                qWarning().noquote()
                    << "score-monitor: the pass's batch was not committed:" << error.message;
            }
        });
    }
    return true;
}

void Sql::endPassBatch() {
    PassBatch& batch = passBatch();
    if (!batch.open || !connectionName().isEmpty())
        return;
    batch.open = false;
    QSqlError error;
    const bool committed = runKept(QStringLiteral("COMMIT"), &error);
    if (!committed)
        connection().rollback();
    syncEveryCommit();
    if (!committed)
        fail(QStringLiteral("COMMIT"), error);
}

void Sql::enterRelaxed() {
    ++passBatch().relaxedDepth;
}

void Sql::leaveRelaxed() {
    --passBatch().relaxedDepth;
}

void Sql::forgetPrepared() {
    preparedByConnection()[QString()].clear();
}

Sql::OtherConnection::OtherConnection(const QString& name) : m_previous(connectionName()) {
    connectionName() = name;
}

Sql::OtherConnection::~OtherConnection() {
    preparedByConnection().remove(connectionName());
    connectionName() = m_previous;
}
