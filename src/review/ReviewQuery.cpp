/*
 * Builds the SELECT of a review view from a table, a column list, bound conditions and an optional
 * order. opening() fills these for the mode, subject and scope. statement() joins them into SQL,
 * and values() supplies the bound parameters in the same order as the placeholders.
 */
#include "ReviewQuery.h"

#include "shell/TypingSubjects.h"

namespace {
const QString kAll = QStringLiteral("*");
}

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

ReviewQuery ReviewQuery::opening(bool testMode, const QString& subject, const QString& scope) {
    ReviewQuery query;
    query.m_table = table(testMode);
    query.m_columns = columns(testMode);
    // The subject code is trimmed and upper-cased before it picks the condition and its values, so
    // surrounding spaces and letter case do not matter.
    const QString code = subject.trimmed().toUpper();
    query.m_conditions << TypingSubjects::condition(code);
    query.m_values << TypingSubjects::values(code);
    // Any scope other than "*" adds one bound equality. For example, scope "2" in test mode gives
    // "TestNumB = ?" with the value "2". "*" adds nothing, so every session or batch is read.
    if (scope != kAll) {
        query.m_conditions << (testMode ? QStringLiteral("TestNumB = ?")
                                        : QStringLiteral("ClassNameB = ?"));
        query.m_values << scope;
    }
    if (testMode)
        query.m_order = QStringLiteral("TestNumB");
    return query;
}

QString ReviewQuery::statement() const {
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(m_columns.join(QStringLiteral(", ")), m_table);
    QStringList conditions = m_conditions;
    // Conditions that are empty strings are dropped before joining, so they never leave an empty
    // term between two ANDs.
    conditions.removeAll(QString());
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!m_order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_order;
    return sql;
}
