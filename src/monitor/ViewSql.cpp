/*
 * Implements ViewSql on Database::connection(). run prepares the statement, binds the values by
 * position and executes it, throwing Failure with the statement and the driver's error text.
 * scalar takes the first value from it. begin, commit and rollback serve the transaction template.
 * log records a failure in the error log under the data folder.
 */
#include "ViewSql.h"

#include "shell/AppContext.h"
#include "store/Database.h"
#include "store/ErrorLog.h"

#include <QSqlError>

QSqlQuery ViewSql::run(const QString& sql, const QVariantList& values) {
    QSqlQuery query(Database::connection());
    // The result is read once from front to back, so a forward-only query need not buffer rows for
    // going back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Failure{sql + QStringLiteral("：") + query.lastError().text()};
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw Failure{sql + QStringLiteral("：") + query.lastError().text()};
    return query;
}

QVariant ViewSql::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void ViewSql::begin() {
    if (!Database::connection().transaction())
        throw Failure{QStringLiteral("BEGIN：") + Database::connection().lastError().text()};
}

void ViewSql::commit() {
    QSqlDatabase db = Database::connection();
    // A failed commit is rolled back before the throw, so the connection is not left inside an
    // open transaction.
    if (!db.commit()) {
        const QString reason = QStringLiteral("COMMIT：") + db.lastError().text();
        db.rollback();
        throw Failure{reason};
    }
}

void ViewSql::rollback() {
    Database::connection().rollback();
}

void ViewSql::log(const AppContext& context, const QString& command, const Failure& failure) {
    ErrorLog(context.settings.dataDir)
        .write(command, failure.reason, QStringLiteral("0"), QStringLiteral("無"));
}
