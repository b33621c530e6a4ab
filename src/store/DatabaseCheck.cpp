/*
 * Checks a database on the current Sql connection. read walks user_version, SQLite's integrity
 * check, then each schema table's columns and row count, stopping at the first problem. run turns
 * a failed read into a problem and drops partial counts, and report formats a passed check.
 */
#include "store/DatabaseCheck.h"

#include "store/Schema.h"
#include "store/Sql.h"

namespace {
// How many of the integrity check's findings a report repeats.
constexpr qsizetype kFindingsShown = 5;
} // namespace

DatabaseCheck DatabaseCheck::run() {
    DatabaseCheck check;
    try {
        check.read();
    } catch (const SqlError& error) {
        check.problem = QStringLiteral("無法讀取資料庫：%1").arg(error.message);
    }
    // A failure part way through would otherwise leave counts for only the tables read before it.
    if (!check.ok())
        check.tables.clear();
    return check;
}

void DatabaseCheck::read() {
    version = Sql::value(QStringLiteral("PRAGMA user_version")).toInt();
    // Zero, which SQLite reports for a file that never set it, is refused as foreign.
    if (version < 1) {
        problem = QStringLiteral("不是本系統的資料庫");
        return;
    }
    // A newer version is refused rather than judged against this program's older schema.
    if (version > Schema::kVersion) {
        problem = QStringLiteral("資料庫版本 %1 比本程式新（%2），請先更新程式")
                      .arg(version)
                      .arg(Schema::kVersion);
        return;
    }
    const QVariantList findings = Sql::column(QStringLiteral("PRAGMA integrity_check"));
    // A sound database yields exactly one row, "ok"; otherwise each row is a finding, and at most
    // five are quoted.
    if (findings.size() != 1 || findings.first().toString() != QLatin1String("ok")) {
        QStringList shown;
        for (qsizetype i = 0; i < findings.size() && i < kFindingsShown; ++i)
            shown << findings.at(i).toString();
        problem = QStringLiteral("完整性檢查未通過：%1").arg(shown.join(QStringLiteral("；")));
        return;
    }
    for (const Schema::Table& table : Schema::tables()) {
        QStringList present;
        for (const QVariant& name :
             Sql::column(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table.name}))
            present << name.toString();
        if (present.isEmpty()) {
            problem = QStringLiteral("缺少資料表 %1").arg(table.name);
            return;
        }
        for (const QString& column : Schema::columnNames(table.name)) {
            // Extra columns are allowed; only the expected ones must be present, in any letter
            // case.
            if (!present.contains(column, Qt::CaseInsensitive)) {
                problem = QStringLiteral("資料表 %1 缺少欄位 %2").arg(table.name, column);
                return;
            }
        }
        // Table names are our schema's own; SQLite takes no name as a bound value.
        tables.push_back(
            {table.name, Sql::value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name))
                             .toLongLong()});
    }
}

QStringList DatabaseCheck::report(qint64 bytes) const {
    qsizetype width = 0;
    for (const TableRows& table : tables)
        width = std::max(width, table.table.size());
    QStringList lines{QStringLiteral("大小：%1 位元組").arg(bytes),
                      QStringLiteral("完整性檢查：通過（資料庫版本 %1）").arg(version),
                      QStringLiteral("各資料表筆數：")};
    for (const TableRows& table : tables)
        lines << QStringLiteral("  %1  %2")
                     .arg(table.table, -static_cast<int>(width))
                     .arg(table.rows);
    return lines;
}
