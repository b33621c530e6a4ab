/*
 * Builds the SELECT statements of the review views as value objects. A static factory sets the
 * table, the columns, the conditions with their bound values, and the order. The const modifiers
 * copy a query and change its columns or order. statement() and keyedStatement() assemble the SQL
 * text, and values() are bound in placeholder order. Empty conditions are dropped when the WHERE
 * clause is built, so a query for no subject reads every row of its table.
 */
#include "grids/ReviewQuery.h"

#include "core/TypingSubjects.h"

namespace {
const QString kAll = QStringLiteral("*");

// The fixed lists have no spaces after their commas, so each name comes out exactly as written.
QStringList list(const char* columns) {
    return QString::fromLatin1(columns).split(QLatin1Char(','));
}

// The columns of the view read again after duplicate seat processing, by subject: English
// scores have no error figures, and only character input has a deduction standard and lists of
// wrong characters.
QStringList rereadColumns(const QString& code) {
    if (code == QLatin1String("ENG"))
        return list("Selected,StuName,TestNum,Tno,Score1,Score2,Score,Keyin,TestDay,UploadDay,ID,"
                    "LocalHostName");
    if (code == QLatin1String("NUM"))
        return list("Selected,StuName,TestNum,Tno,Score1,Err1,Score2,Err2,Score,Err,Keyin,TestDay,"
                    "UploadDay,ID,LocalHostName");
    return list("Selected,StuName,TestNum,Tno,Score1,Err1,Score2,Err2,Score,Err,SubtractScore,"
                "Keyin,TestDay,UploadDay,ID,LocalHostName,ErWords1,ErWords2,TestNumB");
}

// rowid breaks ties, so equal scores keep the order they arrived in.
QString importOrder(bool testMode) {
    return testMode ? QStringLiteral("Score DESC, rowid") : QStringLiteral("Average DESC, rowid");
}
} // namespace

QString ReviewQuery::table(bool testMode) {
    return testMode ? QStringLiteral("Temp_TestScore_Collection")
                    : QStringLiteral("Temp_Homescore");
}

QStringList ReviewQuery::columns(bool testMode) {
    if (testMode)
        return QStringLiteral("Selected,StuName,TestNum,TestNumB,Tno,Score1,Err1,Score2,Err2,Score,"
                              "Err,SubtractScore,Keyin,TestDay,UploadDay,ID")
            .split(QLatin1Char(','));
    return QStringLiteral("Selected,StuName,ClassName,ClassNum,ClassNameB,Topic,Tno,Keyin,UseTime,"
                          "SubtractScore,TotalChr,RightChr,ErrChr,ErrPercen,Average,TestDate,"
                          "UploadDay,ID")
        .split(QLatin1Char(','));
}

ReviewQuery ReviewQuery::subjectRows(bool testMode, const QString& subject) {
    ReviewQuery query;
    query.m_table = table(testMode);
    query.m_columns = columns(testMode);
    const QString code = subject.trimmed().toUpper();
    // Conditions and values grow together. An empty code adds an empty condition and no values,
    // which keeps the placeholder count equal to the value count.
    query.m_conditions << TypingSubjects::condition(code);
    query.m_values << TypingSubjects::values(code);
    return query;
}

ReviewQuery ReviewQuery::opening(bool testMode, const QString& subject, const QString& scope) {
    ReviewQuery query = subjectRows(testMode, subject);
    // Only "*" adds no condition; any other scope, even an empty one, restricts rows by the
    // session or batch column.
    if (scope != kAll) {
        query.m_conditions << (testMode ? QStringLiteral("TestNumB = ?")
                                        : QStringLiteral("ClassNameB = ?"));
        query.m_values << scope;
    }
    // Practice opening views carry no ORDER BY.
    if (testMode)
        query.m_order = QStringLiteral("TestNumB");
    return query;
}

ReviewQuery ReviewQuery::reload(bool testMode, const QString& subject, const QString& scope) {
    ReviewQuery query = opening(testMode, subject, scope);
    // Clearing the order is all that separates this from opening(); for practice views, which have
    // no order, the two queries are the same.
    query.m_order.clear();
    return query;
}

ReviewQuery ReviewQuery::reread(const QString& subject, const QString& session) {
    ReviewQuery query = subjectRows(true, subject);
    // The code is trimmed and uppercased as in subjectRows(), so the column set and the row filter
    // agree on the subject.
    query.m_columns = rereadColumns(subject.trimmed().toUpper());
    if (session != kAll) {
        query.m_conditions << QStringLiteral("TestNumB = ?");
        query.m_values << session;
    }
    query.m_order = QStringLiteral("Score DESC, rowid");
    return query;
}

ReviewQuery ReviewQuery::ticked(bool testMode, const QString& subject) {
    ReviewQuery query = subjectRows(testMode, subject);
    // Selected = 1 goes before the subject condition; it has no placeholder, so the bound values
    // keep their order.
    query.m_conditions.prepend(QStringLiteral("Selected = 1"));
    return query.forImport();
}

ReviewQuery ReviewQuery::forImport() const {
    ReviewQuery query = *this;
    // "*" reads every column the table has.
    query.m_columns = QStringList{kAll};
    query.m_order = importOrder(isTestView());
    return query;
}

ReviewQuery ReviewQuery::inSeatOrder() const {
    ReviewQuery query = *this;
    // As ExportTable::orderBySeat: seats as numbers, rows without one last, a seat's rows in the
    // order they came.
    query.m_order = isTestView() ? QStringLiteral("TestNum IS NULL OR TestNum = '', "
                                                  "CAST(TestNum AS INTEGER), TestNum, rowid")
                                 : QStringLiteral("ClassName IS NULL OR ClassName = '', ClassName, "
                                                  "CAST(ClassNum AS INTEGER), rowid");
    return query;
}

// The new columns come before the WHERE clause, so their placeholders are bound ahead of values();
// the caller puts its own values first.
ReviewQuery ReviewQuery::selecting(const QStringList& columns) const {
    ReviewQuery query = *this;
    query.m_columns = columns;
    return query;
}

ReviewQuery ReviewQuery::testRows(const QList<qint64>& keys) {
    ReviewQuery query;
    query.m_table = table(true);
    query.m_columns = columns(true);
    // One placeholder per key: three keys give "rowid IN (?, ?, ?)", bound in the order of the
    // keys.
    query.m_conditions
        << QStringLiteral("rowid IN (%1)")
               .arg(QStringList(keys.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    for (const qint64 key : keys)
        query.m_values << key;
    // Rows come ordered by seat and then by table position, whatever order the keys were given in.
    query.m_order = QStringLiteral("TestNum, rowid");
    return query;
}

// chopped(4) cuts the four characters "輸入成績" from the caption. A Chinese test review is titled
// "覆核" + "中文" + "測驗成績"; the code must match after trimming and uppercasing.
QString ReviewQuery::title(bool testMode, const QString& subject) {
    const QString code = subject.trimmed().toUpper();
    for (const TypingSubjects::Option& option : TypingSubjects::options()) {
        // "中文輸入成績" names the subject "中文".
        if (option.code == code)
            return QStringLiteral("覆核") + option.caption.chopped(4) +
                   (testMode ? QStringLiteral("測驗成績") : QStringLiteral("練習成績"));
    }
    return QStringLiteral("成績覆核");
}

bool ReviewQuery::isTestView() const {
    // A query is a test view exactly when it reads the test table, so copies made by the modifiers
    // keep the mode they were built with.
    return m_table == table(true);
}

QString ReviewQuery::statement() const {
    return statementOf(m_columns);
}

QString ReviewQuery::keyedStatement() const {
    // Rows that tie on the view's order keep their table order, so a view read in parts reads
    // the same sequence.
    ReviewQuery keyed = *this;
    // The check is on the text. "Score DESC, rowid" is left as it is, "TestNumB" becomes
    // "TestNumB, rowid", and an empty order becomes "rowid".
    if (!keyed.m_order.endsWith(QStringLiteral("rowid")))
        keyed.m_order +=
            keyed.m_order.isEmpty() ? QStringLiteral("rowid") : QStringLiteral(", rowid");
    // The key is added after the view's columns, so it is always the last column and is named
    // RowKey.
    return keyed.statementOf(m_columns + QStringList{QStringLiteral("rowid AS ") + keyColumn()});
}

QString ReviewQuery::statementOf(const QStringList& columns) const {
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), m_table);
    QStringList conditions = m_conditions;
    // An empty condition comes from a query with no subject code; removing it keeps the WHERE
    // clause from getting an empty AND term.
    conditions.removeAll(QString());
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!m_order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_order;
    return sql;
}
