#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The server's statements on the shared connection, each prepared once on first use and reused
// for every later message. Every value is bound; a failing statement throws
// ProtocolFailure::StatementFailed.
class PreparedStatements {
public:
    PreparedStatements() = default;
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // Runs the statement; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& values = {});
    // Runs a query and hands back its first row's values (empty when there is no row).
    QVariantList firstRow(const QString& sql, const QVariantList& values = {});
    // Runs a query and returns every row's first column.
    QVariantList column(const QString& sql, const QVariantList& values = {});

    void begin();
    void commit();
    void rollback() noexcept;

    // The shared connection commits with synchronous=FULL: every commit reaches the disk before
    // the next step. The student PC table is rebuilt at every start, so its updates may skip the
    // sync while this scope lives; WAL keeps the file consistent, and the next full commit (a
    // score) flushes them too.
    class RelaxedSync {
    public:
        explicit RelaxedSync(PreparedStatements& statements);
        ~RelaxedSync();
        RelaxedSync(const RelaxedSync&) = delete;
        RelaxedSync& operator=(const RelaxedSync&) = delete;

    private:
        PreparedStatements& m_statements;
    };

private:
    QSqlQuery& run(const QString& sql, const QVariantList& values);

    QHash<QString, QSqlQuery> m_queries;
};
