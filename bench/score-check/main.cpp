// bench-score-check: what a load run left in the console's database, as one JSON object.
#include "store/Database.h"
#include "store/Sql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
// Counts a table's rows and sums one column in a single query. SQLite's TOTAL gives 0.0 rather
// than NULL on an empty table, so an empty table reports 0 rows and a sum of 0. A failing query
// returns an object holding only the error text, so the other entries are still reported.
QJsonObject countAndSum(const QString& table, const QString& column) {
    try {
        // Table and column names come from this file only; nothing from outside reaches the SQL.
        const std::optional<QVariantList> row =
            Sql::firstRow(QStringLiteral("SELECT COUNT(*), TOTAL(%1) FROM %2").arg(column, table));
        return {{QStringLiteral("rows"), row->at(0).toDouble()},
                {QStringLiteral("sum"), row->at(1).toDouble()}};
    } catch (const SqlError& error) {
        return {{QStringLiteral("error"), error.text()}};
    }
}

// A failing query gives -1, which a real count can never be.
double count(const QString& sql, const QVariantList& values = {}) {
    try {
        return Sql::value(sql, values).toDouble();
    } catch (const SqlError&) {
        return -1;
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the score rows of a console data folder as JSON."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("The console's data folder."),
                                     QStringLiteral("dir"));
    parser.addOption(dataDir);
    parser.process(app);
    // A missing option exits with 2, and a database that cannot be opened exits with 1.
    if (!parser.isSet(dataDir)) {
        std::fputs("--data-dir is required\n", stderr);
        return 2;
    }
    QString detail;
    if (Database::open(parser.value(dataDir), &detail) != Database::OpenResult::Ok) {
        std::fprintf(stderr, "cannot open the database: %s\n", detail.toLocal8Bit().constData());
        return 1;
    }
    // Each entry is computed on its own, so one missing table does not stop the others. The memo
    // text is bound as a parameter rather than pasted into the SQL.
    const QJsonObject result{
        {QStringLiteral("test_scores"),
         countAndSum(QStringLiteral("Temp_TestScore_Collection"), QStringLiteral("Score"))},
        {QStringLiteral("practice_scores"),
         countAndSum(QStringLiteral("Temp_Homescore"), QStringLiteral("Average"))},
        {QStringLiteral("students"),
         count(QStringLiteral("SELECT COUNT(*) FROM Personal_Collection"))},
        {QStringLiteral("pcs_handed_in"),
         count(QStringLiteral("SELECT COUNT(*) FROM Survora WHERE memos = ?"),
               {QStringLiteral("手動繳交完成")})}};
    Database::close();
    // Compact JSON followed by one newline puts the whole result on a single line of stdout.
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
