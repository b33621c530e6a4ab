#include "PreparedStatements.h"

#include "ProtocolFailure.h"
#include "store/Database.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
[[noreturn]] void fail(const QString& what, const QSqlError& error) {
    throw ProtocolFailure{ProtocolFailure::StatementFailed,
                          QStringLiteral("%1：%2").arg(what, error.text())};
}
} // namespace

QSqlQuery& PreparedStatements::run(const QString& sql, const QVariantList& values) {
    auto found = m_queries.find(sql);
    if (found == m_queries.end()) {
        QSqlQuery query(Database::connection());
        // Forward-only means rows are not cached for going back; every reader here only steps
        // forward.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            fail(sql, query.lastError());
        found = m_queries.insert(sql, query);
    }
    QSqlQuery& query = *found;
    // Positions are 0-based: values[0] fills the first '?'.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values[i]);
    if (!query.exec())
        fail(sql, query.lastError());
    return query;
}

int PreparedStatements::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery& query = run(sql, values);
    // The affected-row count is read before finish() ends the statement.
    const int rows = query.numRowsAffected();
    // finish() releases the result while keeping the statement prepared, so the cached query is
    // ready for its next run.
    query.finish();
    return rows;
}

QVariantList PreparedStatements::firstRow(const QString& sql, const QVariantList& values) {
    QSqlQuery& query = run(sql, values);
    QVariantList row;
    if (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
    }
    query.finish();
    return row;
}

QVariantList PreparedStatements::column(const QString& sql, const QVariantList& values) {
    QSqlQuery& query = run(sql, values);
    QVariantList result;
    while (query.next())
        result.append(query.value(0));
    query.finish();
    return result;
}

void PreparedStatements::begin() {
    QSqlDatabase db = Database::connection();
    if (!db.transaction())
        fail(QStringLiteral("BEGIN"), db.lastError());
}

void PreparedStatements::commit() {
    QSqlDatabase db = Database::connection();
    if (!db.commit())
        fail(QStringLiteral("COMMIT"), db.lastError());
}

void PreparedStatements::rollback() noexcept {
    // The outcome is ignored, so this never throws and can run while another failure is being
    // handled.
    Database::connection().rollback();
}

PreparedStatements::RelaxedSync::RelaxedSync(PreparedStatements& statements)
    : m_statements(statements) {
    m_statements.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

PreparedStatements::RelaxedSync::~RelaxedSync() {
    try {
        m_statements.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const ProtocolFailure&) {
        // A destructor must not throw; a pragma on an open connection does not fail anyway.
    }
}
