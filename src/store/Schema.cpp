#include "store/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Text columns carry no NOT NULL, so they may hold NULL. NOCASE makes comparisons, indexes and
// lookups on their values ignore ASCII case.
const QString kText = QStringLiteral(" TEXT COLLATE NOCASE");
// Booleans are never NULL: a row inserted without the column gets 0.
const QString kBool = QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
const QString kNumber = QStringLiteral(" REAL");
// Dates have no collation, so they compare byte by byte; ordering them as time works only if they
// share one fixed text layout.
const QString kDate = QStringLiteral(" TEXT");

// Turns bare names into text column definitions in the same order, e.g. {"ID", "Tno"} becomes {"ID
// TEXT COLLATE NOCASE", "Tno TEXT COLLATE NOCASE"}.
QStringList text(const QStringList& names) {
    QStringList columns;
    for (const QString& name : names)
        columns << name + kText;
    return columns;
}

// Returns a fresh list on every call, so Survora_Backup can append its extra column without
// changing Survora's list.
QStringList survoraColumns() {
    return QStringList{QStringLiteral("Selected") + kBool,
                       QStringLiteral("StuName") + kText,
                       QStringLiteral("ClassNum INTEGER DEFAULT 0"),
                       QStringLiteral("LocalHostName") + kText,
                       QStringLiteral("IP_ADD") + kText,
                       QStringLiteral("DisableZY") + kBool,
                       QStringLiteral("IsLinking") + kBool,
                       QStringLiteral("SubtractScore") + kText,
                       QStringLiteral("NowModule") + kText,
                       QStringLiteral("memos") + kText,
                       QStringLiteral("score") + kNumber,
                       QStringLiteral("Err") + kNumber,
                       QStringLiteral("TestNum") + kText,
                       QStringLiteral("ID") + kText,
                       QStringLiteral("Tno") + kText,
                       QStringLiteral("FileSended") + kBool};
}

// The order of each concatenated list is the table's column order, which columnNames reports. The
// order of push_back is the order createVersion1 creates the tables in.
std::vector<Schema::Table> buildTables() {
    const QString selected = QStringLiteral("Selected") + kBool;
    const QString uploadDay = QStringLiteral("UploadDay") + kDate;
    std::vector<Schema::Table> tables;
    tables.push_back({QStringLiteral("Survora"), survoraColumns()});
    // The backup table has every Survora column, then an extra trailing "no INTEGER" column.
    tables.push_back(
        {QStringLiteral("Survora_Backup"), survoraColumns() << QStringLiteral("no INTEGER")});
    // The lists are joined left to right, so "Selected" is always the first column, followed by
    // the text columns in the order written.
    tables.push_back({QStringLiteral("Temp_Homescore"),
                      QStringList{selected} +
                          text({"ID", "StuName", "Topic", "Tno", "Keyin", "UseTime",
                                "SubtractScore", "TotalChr", "RightChr", "ErrChr", "ErrPercen"}) +
                          QStringList{QStringLiteral("Average") + kNumber} +
                          text({"TestDate", "ErWords"}) + QStringList{uploadDay} +
                          text({"LocalHostName", "ClassNameB"}) +
                          QStringList{QStringLiteral("ClassNum") + kNumber} + text({"ClassName"})});
    tables.push_back({QStringLiteral("Temp_TestScore_Collection"),
                      QStringList{selected} +
                          text({"ID", "StuName", "TestNum", "Tno", "Keyin", "Score1", "Err1",
                                "Score2", "Err2", "TestDay"}) +
                          QStringList{QStringLiteral("Score") + kNumber} +
                          text({"Err", "SubtractScore", "ErWords1", "Erwords2"}) +
                          QStringList{uploadDay} + text({"LocalHostName", "TestNumB"})});
    tables.push_back({QStringLiteral("Temp_STD_SCORE_Collection"),
                      QStringList{selected} +
                          text({"ID", "StuName", "AP", "FileNum", "FinalScore", "SourceScore",
                                "TotalScore", "Topic", "TestDay"}) +
                          QStringList{uploadDay} + text({"LocalHostName", "ClassNameB"})});
    tables.push_back({QStringLiteral("Temp_STD_TestScore_Collection"),
                      QStringList{selected} +
                          text({"ID", "StuName", "AP", "TopicNum", "FileNum", "FinalScore",
                                "SourceScore", "TotalScore", "Score", "TestDay"}) +
                          QStringList{uploadDay} + text({"LocalHostName", "ClassNameB"})});
    // This table has no Selected column and spells score, err and localhostName in lower case;
    // SQLite matches column names without regard to case, so queries may use either spelling.
    tables.push_back({QStringLiteral("TestScore_Collection"),
                      text({"StuName", "TestNum", "Tno", "Score1", "Err1", "Score2", "Err2"}) +
                          QStringList{QStringLiteral("score") + kNumber} +
                          text({"err", "SubtractScore", "Keyin", "TestDay"}) +
                          QStringList{uploadDay} +
                          text({"ID", "localhostName", "ErWords1", "ErWords2", "Serial"})});
    // The per-practice score table; it is indexed on (StuName, ID, Serial) by version 2.
    tables.push_back({QStringLiteral("Chn_Homescore"),
                      text({"Subject", "Tno", "ID", "StuName", "TotalChr", "ErrWord", "rightword",
                            "errpercent"}) +
                          QStringList{QStringLiteral("Average") + kNumber} +
                          text({"SubtractScore", "Keyin", "UseTime", "Topic", "TestDay"}) +
                          QStringList{uploadDay} + text({"Serial", "ErWords", "localhostName"})});
    // Every column here, ClassNum included, is text with NOCASE, unlike Survora's INTEGER
    // ClassNum.
    tables.push_back({QStringLiteral("Personal_Collection"),
                      text({"ID", "StuName", "StuNum", "ClassName", "ClassNum", "Teacher", "Sex",
                            "Birthday", "Keyin", "Scode"})});
    // MaxClass is a plain INTEGER, with no default and nullable.
    tables.push_back(
        {QStringLiteral("RemotClassTable"), text({"ClassName", "Teacher", "IsVisable"}) +
                                                QStringList{QStringLiteral("CreateDate") + kDate,
                                                            QStringLiteral("MaxClass INTEGER")}});
    tables.push_back({QStringLiteral("RemotTestNumTable"),
                      text({"TestNum", "Teacher", "IsVisable"}) +
                          QStringList{QStringLiteral("CreateDate") + kDate}});
    // teacherset gets exactly one row when version 1 is created.
    tables.push_back({QStringLiteral("teacherset"), text({"SchoolName", "SchoolScode"})});
    // KeyinCode is filled from kDefaultInputMethods when version 1 is created.
    tables.push_back({QStringLiteral("KeyinCode"), text({"keyinname", "keyincode"})});
    // OAGRP has "Selected" as its first column, like the Temp_ tables.
    tables.push_back(
        {QStringLiteral("OAGRP"), QStringList{selected} +
                                      text({"Caption", "FileNum", "FileNo", "Score", "AP"}) +
                                      QStringList{QStringLiteral("AddDate") + kDate}});
    // SQLite accepts these non-ASCII names as identifiers without quoting.
    tables.push_back({QStringLiteral("AllDetial"), text({"題號", "FileNum", "題目標題"})});
    return tables;
}

// Created only by createVersion1, after every table exists. The names are fixed, so creating them
// a second time on the same file would fail.
const QStringList kIndexes = {
    QStringLiteral("CREATE INDEX idx_survora_ip ON Survora(IP_ADD)"),
    QStringLiteral("CREATE INDEX idx_homescore_key ON Temp_Homescore(ID, Tno, LocalHostName)"),
    QStringLiteral(
        "CREATE INDEX idx_testscore_key ON Temp_TestScore_Collection(ID, Tno, LocalHostName)"),
    QStringLiteral("CREATE INDEX idx_std_score_key ON Temp_STD_SCORE_Collection(ID, "
                   "LocalHostName, TestDay)"),
    QStringLiteral("CREATE INDEX idx_std_test_key ON Temp_STD_TestScore_Collection(ID, "
                   "LocalHostName, TestDay)"),
    QStringLiteral("CREATE INDEX idx_personal_key ON Personal_Collection(ID, StuName)"),
};

// Windows input methods of a Traditional Chinese classroom: name and keyboard layout id.
const QList<QPair<QString, QString>> kDefaultInputMethods = {
    {QStringLiteral("注音"), QStringLiteral("E0010404")},
    {QStringLiteral("倉頡"), QStringLiteral("E0020404")},
    {QStringLiteral("速成"), QStringLiteral("E0030404")},
    {QStringLiteral("內碼"), QStringLiteral("E0040404")},
    {QStringLiteral("行列"), QStringLiteral("E0050404")},
    {QStringLiteral("大易"), QStringLiteral("E0060404")},
    {QStringLiteral("新注音"), QStringLiteral("E0080404")},
    {QStringLiteral("新倉頡"), QStringLiteral("E0090404")},
};

// Runs one statement on the shared query. It returns no failure on success, otherwise the driver's
// error text.
Failure exec(QSqlQuery& query, const QString& sql) {
    if (query.exec(sql))
        return std::nullopt;
    return query.lastError().text();
}

// The order matters: tables, then the indexes that need them, then the default rows. It stops at
// the first failure and leaves undoing earlier steps to migrate's rollback.
Failure createVersion1(QSqlDatabase& db) {
    QSqlQuery query(db);
    for (const Schema::Table& table : Schema::tables()) {
        // For example, teacherset gives "CREATE TABLE teacherset (SchoolName TEXT COLLATE NOCASE,
        // SchoolScode TEXT COLLATE NOCASE)".
        if (Failure failure =
                exec(query, QStringLiteral("CREATE TABLE %1 (%2)")
                                .arg(table.name, table.columns.join(QStringLiteral(", ")))))
            return failure;
    }
    for (const QString& index : kIndexes) {
        if (Failure failure = exec(query, index))
            return failure;
    }
    if (Failure failure = exec(
            query,
            QStringLiteral("INSERT INTO teacherset (SchoolName, SchoolScode) VALUES ('', '')")))
        return failure;
    // Prepared once; each pass binds a name and then a code, filling the two placeholders in that
    // order.
    query.prepare(QStringLiteral("INSERT INTO KeyinCode (keyinname, keyincode) VALUES (?, ?)"));
    for (const auto& [name, code] : kDefaultInputMethods) {
        query.addBindValue(name);
        query.addBindValue(code);
        // The first refused insert ends the step; rows already inserted remain until the caller
        // rolls back.
        if (!query.exec())
            return query.lastError().text();
    }
    return std::nullopt;
}

// The review import looks up each student's stored score by name, ID and seat number (test) or
// batch (practice); without these every imported row scans the whole permanent table.
Failure createVersion2(QSqlDatabase& db) {
    // This step also runs on a fresh file, because migrate calls it for every version below 2,
    // including 0.
    QSqlQuery query(db);
    // If the first index fails, the second is not attempted.
    if (Failure failure = exec(query, QStringLiteral("CREATE INDEX idx_reviewed_test_student ON "
                                                     "TestScore_Collection(StuName, ID, TestNum)")))
        return failure;
    return exec(query, QStringLiteral("CREATE INDEX idx_reviewed_practice_student ON "
                                      "Chn_Homescore(StuName, ID, Serial)"));
}
} // namespace

// Built on the first call. C++ makes that start thread-safe, and the returned reference stays
// valid for the whole run.
const std::vector<Schema::Table>& Schema::tables() {
    static const std::vector<Table> all = buildTables();
    return all;
}

// The table name is matched without regard to case, but the first match wins. Each name is the
// definition up to its first space, e.g. "ClassNum INTEGER DEFAULT 0" gives "ClassNum".
QStringList Schema::columnNames(const QString& table) {
    for (const Table& candidate : tables()) {
        if (candidate.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        QStringList names;
        for (const QString& column : candidate.columns)
            names << column.section(QLatin1Char(' '), 0, 0);
        return names;
    }
    return {};
}

int Schema::version(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

Failure Schema::migrate(QSqlDatabase& db) {
    const int current = version(db);
    if (current < 0)
        return QStringLiteral("無法讀取資料庫版本");
    // A newer file is refused before any transaction starts, so it is left untouched.
    if (current > kVersion)
        return QStringLiteral("資料庫版本 %1 比本程式新（%2），請更新程式")
            .arg(current)
            .arg(kVersion);
    if (current == kVersion)
        return std::nullopt;
    // All steps and the version stamp share this transaction, so a failure leaves tables and
    // version as they were.
    if (!db.transaction())
        return db.lastError().text();
    // Worked example: a fresh file at version 0 runs createVersion1, then createVersion2, then is
    // stamped 2. A version 1 file runs only createVersion2.
    Failure failure = current < 1 ? createVersion1(db) : std::nullopt;
    if (!failure && current < 2)
        failure = createVersion2(db);
    QSqlQuery query(db);
    // The version is stamped inside the transaction, so it commits or rolls back together with the
    // tables.
    if (!failure)
        failure = exec(query, QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
    // A failed commit counts like a failed step and also leads to the rollback below.
    if (!failure && !db.commit())
        failure = db.lastError().text();
    // The rollback's own result is ignored; the caller gets the first failure met.
    if (failure)
        db.rollback();
    return failure;
}
