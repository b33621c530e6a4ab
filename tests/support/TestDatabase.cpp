#include "TestDatabase.h"

#include "store/Database.h"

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
    QString error;
    ASSERT_TRUE(Database::create(m_dir.path(), &error)) << error.toStdString();
}

void TestDatabase::TearDown() {
    Database::close();
}

void TestDatabase::exec(const QString& sql, const QVariantList& values) {
    run(sql, values);
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

int TestDatabase::count(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}
