#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class AppContext;

// Runs the statements of the monitoring views on the shared connection, every value bound.
// A statement that fails throws ViewSql::Failure; the command that ran it logs the failure and
// ends, leaving the grids as they were.
class ViewSql {
public:
    struct Failure {
        QString reason;
    };

    static QSqlQuery run(const QString& sql, const QVariantList& values = {});
    // The first column of the first row (an invalid QVariant when there is no row).
    static QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Runs `work` in one transaction: everything or, when it throws, nothing.
    template <typename Work> static void transaction(Work&& work) {
        begin();
        try {
            work();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

    // Appends the failure to the error log, under the command's name.
    static void log(const AppContext& context, const QString& command, const Failure& failure);

private:
    static void begin();
    static void commit();
    static void rollback();
};
